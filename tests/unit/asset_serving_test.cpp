/*
 * Checks that serve_asset maps request paths onto the embedded front-end files, and logs a debug
 * line for each fallback it tries. It also checks that each served file gets the right media type,
 * and that only HTML carries the content security policy. The last tests compare the embedded
 * table with the frontend folder on disk and check that brotli_decompress refuses bad input.
 * ShellLog hooks a ring-buffer sink onto the shell logger for one test, so each case can compare
 * exactly the fallback messages it caused.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "shell/asset_serving.h"
#include "shell/assets.h"
#include "shell/config.h"
#include "support/test_env.h"
#include "util/loggers.h"

namespace lumora::shell {
namespace {

// Captures the shell logger's debug lines for one test.
class ShellLog {
 public:
  // The ring buffer keeps the last 64 messages. The "%v" pattern drops timestamps and levels, so
  // lines can be compared as plain text. The level is raised to debug, because the fallback
  // messages are logged at debug; the old level is kept for the destructor.
  ShellLog() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
    auto logger = shell_logger();
    saved_level_ = logger->level();
    sink_->set_pattern("%v");
    logger->sinks().push_back(sink_);
    logger->set_level(spdlog::level::debug);
  }
  ~ShellLog() {
    auto logger = shell_logger();
    // Removes the last sink, which relies on the sink pushed in the constructor still being last.
    logger->sinks().pop_back();
    logger->set_level(saved_level_);
  }
  std::vector<std::string> lines() const {
    auto lines = sink_->last_formatted();
    for (auto& line : lines) {
      // Formatted lines end with a newline; it is stripped so the lines compare equal to the texts
      // from fallback_lines.
      if (line.ends_with('\n')) line.pop_back();
    }
    return lines;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  spdlog::level::level_enum saved_level_;
};

std::vector<std::string> fallback_lines(const std::string& path, int count) {
  const std::vector<std::string> all = {
      "Asset `" + path + "` not found; fallback to " + path + ".html",
      "Asset `" + path + "` not found; fallback to " + path + "/index.html",
      "Asset `" + path + "` not found; fallback to index.html",
  };
  return {all.begin(), all.begin() + count};
}

TEST(AssetServing, RequestPathsAndFallbacks) {
  // Percent-escapes that decode to bytes that are not valid UTF-8 show up as this character in the
  // logged path, so "/%ff%FEx" logs two of them followed by "x".
  const std::string replaced = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string request;
    std::string served;
    std::vector<std::string> debug_lines;
  };
  // The cases pin down the normalisation. Empty and "/" serve index.html silently, and a trailing
  // slash is dropped. Backslashes become slashes and doubled slashes collapse. Matching is
  // case-sensitive, "./" is not resolved, and a bad escape like "%zz" stays literal, so those fall
  // through to index.html.
  const Case cases[] = {
      {"/", "/index.html", {}},
      {"", "/index.html", {}},
      {"/index.html/", "/index.html", {}},
      {"/terms", "/terms.html", fallback_lines("terms", 1)},
      {"/editor/settings", "/index.html", fallback_lines("editor/settings", 3)},
      {"/Index.html", "/index.html", fallback_lines("Index.html", 3)},
      {"/assets/app%2Dmain.js", "/assets/app-main.js", {}},
      {"/assets\\app-main.js", "/assets/app-main.js", {}},
      {"//assets//app-main.css", "/assets/app-main.css", {}},
      {"/%ff%FEx", "/index.html", fallback_lines(replaced + replaced + "x", 3)},
      {"/./index.html", "/index.html", fallback_lines("./index.html", 3)},
      {"/assets/%zz.js", "/index.html", fallback_lines("assets/%zz.js", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("request \"" + c.request + "\"");
    // A fresh ShellLog for each case means each case is compared only against its own lines, and
    // the sink is detached before the next case.
    const ShellLog log;
    const auto served = serve_asset(c.request);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->path, c.served);
    // The bytes must be those of the path that is reported, so a fallback cannot answer with one
    // file's name and another file's body.
    EXPECT_EQ(served->bytes, fetch_asset(c.served).value());
    EXPECT_EQ(log.lines(), c.debug_lines);
  }
}

TEST(AssetServing, MediaTypesAndPolicy) {
  struct Case {
    std::string request;
    std::string media_type;
    bool has_policy;
  };
  // "/terms" gets the HTML type and policy because it is served from terms.html through the
  // fallback.
  const Case cases[] = {
      {"/index.html", "text/html", true},
      {"/terms", "text/html", true},
      {"/assets/app-main.js", "text/javascript", false},
      {"/assets/app-main.css", "text/css", false},
      {"/icon.svg", "image/svg+xml", false},
      {"/favicon.ico", "image/vnd.microsoft.icon", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto served = serve_asset(c.request);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->media_type, c.media_type);
    EXPECT_EQ(served->content_security_policy.has_value(), c.has_policy);
    if (c.has_policy) EXPECT_EQ(*served->content_security_policy, content_security_policy());
  }
}

// Walks the source frontend tree and turns each regular file into "/" plus its relative path with
// forward slashes; that path must fetch the bytes on disk. Matching counts mean the table holds no
// extra entries. find_asset matches exactly: a missing leading slash, other case, or a folder path
// all give nullptr.
TEST(AssetTable, AnswersExactlyTheFrontEndFiles) {
  const std::filesystem::path root = std::filesystem::path(LUMORA_SOURCE_DIR) / "frontend";
  std::size_t files_on_disk = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    ++files_on_disk;
    const std::string path = "/" + entry.path().lexically_relative(root).generic_string();
    SCOPED_TRACE(path);
    EXPECT_EQ(fetch_asset(path), testing::read_test_file(entry.path()));
  }
  EXPECT_EQ(embedded_files().size(), files_on_disk);
  for (const char* missing : {"/index.htm", "index.html", "/INDEX.HTML", "/assets/", "/assets"})
    EXPECT_EQ(find_asset(missing), nullptr) << missing;
}

TEST(AssetTable, RefusesDataThatIsNotBrotli) {
  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
  EXPECT_FALSE(brotli_decompress(garbage));
  const auto* index = find_asset("/index.html");
  ASSERT_NE(index, nullptr);
  // The first half of a valid compressed asset must also be refused, not decoded to a partial
  // result.
  EXPECT_FALSE(brotli_decompress(index->content.first(index->content.size() / 2)));  // cut short
}

}  // namespace
}  // namespace lumora::shell
