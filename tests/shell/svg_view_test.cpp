// SVG attack files stored through import_media, then shown in a real web view under Xvfb in
// the four ways the library's pictures are shown (an SVG document opened from its file,
// inserted with innerHTML into a page, written into a page's source, and <img src>), with
// everything that could run watched (svg_view_probe.cpp). Nothing in a stored output may
// run or navigate. The same files as sent must run, so the watcher is known to see them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "media/media_store.h"
#include "shell/xvfb.h"
#include "support/test_env.h"
#include "util/json.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

struct Way {
  std::string_view name;
  bool runs_script;  // an <img> runs none, whatever it shows
};
constexpr Way kWays[] = {{"document", true}, {"inner", true}, {"source", true}, {"img", false}};

const std::string kHead = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>";

// Pages that show the SVG texts `svgs` (written as `<stem>.<k>.svg` in `folder`) in every
// way, each text on a page of its own, or all texts on one page for each way that pages
// show (`together`); answers the page names. An <img> runs no script, so it is shown only
// `together`.
std::vector<std::string> write_pages(const fs::path& folder, const std::string& stem,
                                     const std::vector<std::string>& svgs, bool together) {
  std::vector<std::string> pages;
  std::string inner_script, source, images;
  const auto flush = [&](const std::string& name, bool with_img) {
    write_test_file(folder / (name + ".inner.js"), inner_script);
    write_test_file(folder / (name + ".inner.html"),
                    kHead + "<div id=\"host\"></div><script src=\"" + name + ".inner.js\"></script></body></html>");
    write_test_file(folder / (name + ".source.html"), kHead + source + "</body></html>");
    pages.push_back(name + ".inner.html");
    pages.push_back(name + ".source.html");
    if (with_img) {
      write_test_file(folder / (name + ".img.html"), kHead + images + "</body></html>");
      pages.push_back(name + ".img.html");
    }
    inner_script = source = images = "";
  };
  for (std::size_t k = 0; k < svgs.size(); ++k) {
    const std::string file = stem + "." + std::to_string(k) + ".svg";
    write_test_file(folder / file, svgs[k]);
    pages.push_back(file);
    inner_script += "document.getElementById('host').insertAdjacentHTML('beforeend', '<div></div>');\n"
                    "document.getElementById('host').lastChild.innerHTML = " + json(svgs[k]).dump() + ";\n";
    source += "<div>" + svgs[k] + "</div>";
    images += "<img src=\"" + file + "\">";
    if (!together) flush(stem + "." + std::to_string(k), false);
  }
  if (together) flush(stem, true);
  return pages;
}

std::string import_args(const std::string& filename, const std::string& bytes) {
  return json{{"kind", "image"}, {"filename", filename}, {"mimeType", "image/svg+xml"}}.dump().insert(
      1, "\"bytes\":" + byte_array(bytes) + ",");
}

std::string way_of(const std::string& page) {
  for (const auto& way : kWays)
    if (page.ends_with("." + std::string(way.name) + ".html")) return std::string(way.name);
  return "document";
}

TEST(SvgView, StoredOutputsRunNothingWhereTheFilesAsSentDo) {
  std::vector<fs::path> attacks;
  for (const auto& entry : fs::directory_iterator(LUMORA_SVG_ATTACKS_DIR))
    if (entry.path().extension() == ".svg") attacks.push_back(entry.path());
  std::ranges::sort(attacks);
  ASSERT_FALSE(attacks.empty());

  TestApp app;
  std::vector<std::string> sent, stored;
  for (const auto& path : attacks) {
    sent.push_back(read_test_file(path));
    const Answer answer = app.call("import_media", import_args(path.filename().string(), sent.back()));
    ASSERT_TRUE(answer.ok) << path.filename() << ": " << answer.error;
    const std::string id = json::parse(answer.reply.body)["id"];
    stored.push_back(read_test_file(media_dir(app.state().data_dir) / id));
    ASSERT_NE(stored.back(), sent.back()) << path.filename() << " was stored as sent";
  }
  const TempDir pages_dir;
  const std::vector<std::string> stored_pages = write_pages(pages_dir.path(), "stored", stored, true);
  const std::vector<std::string> sent_pages = write_pages(pages_dir.path(), "sent", sent, false);
  std::vector<std::string> pages = stored_pages;
  pages.insert(pages.end(), sent_pages.begin(), sent_pages.end());

  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  std::vector<std::string> argv = {LUMORA_SVG_VIEW_PROBE_PATH, pages_dir.path().string()};
  argv.insert(argv.end(), pages.begin(), pages.end());
  const ProbeRun run = run_program(argv, home.path(), {{"DISPLAY", x.display()}}, false, std::chrono::seconds(240));
  ASSERT_FALSE(run.timed_out);
  ASSERT_EQ(run.exit_status, 0);

  std::map<std::string, std::string> outcome;  // page -> "quiet" or "ran ..."
  for (const auto& line : run.lines)
    if (const auto blank = line.find(' '); blank != std::string::npos) outcome[line.substr(0, blank)] = line.substr(blank + 1);
  ASSERT_EQ(outcome.size(), pages.size()) << ::testing::PrintToString(run.lines);

  for (const auto& page : stored_pages) EXPECT_EQ(outcome[page], "quiet") << page;
  std::set<std::size_t> attacks_that_ran;
  std::set<std::string> ways_that_ran;
  for (const auto& page : sent_pages) {
    const std::string& seen = outcome[page];
    if (!seen.starts_with("ran")) continue;
    EXPECT_EQ(seen.find("no-load"), std::string::npos) << page << ": " << seen;
    attacks_that_ran.insert(std::stoul(page.substr(page.find('.') + 1)));
    ways_that_ran.insert(way_of(page));
  }
  for (std::size_t k = 0; k < attacks.size(); ++k)
    EXPECT_TRUE(attacks_that_ran.contains(k)) << attacks[k].filename() << " as sent ran nothing: the watcher would "
                                                                        "not have seen it";
  for (const auto& way : kWays) {
    if (way.runs_script) {
      EXPECT_TRUE(ways_that_ran.contains(std::string(way.name))) << "nothing ran as " << way.name;
    }
  }
}

}  // namespace
}  // namespace lumora::testing
