/*
 * Drives the archive and text commands through a TestApp. The tests cover the dialogs these
 * commands request, how they treat cancels and non-file answers, and how malformed req arguments
 * are worded. They check where save_text and save_archive write and which writes reach
 * written_files. They also check how save_archive confines an explicit path to the exports folder
 * and what open_archive answers for good, invalid and missing files.
 */
#include <gtest/gtest.h>


#include <fmt/format.h>

#include "archive/project_file.h"
#include "media/confine_path.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::read_test_file;
using testing::TestApp;
using testing::write_test_file;

// The expected reply of a successful write: {"path":...} with the path JSON-quoted.
std::string saved(std::string_view path) { return "{\"path\":" + json_quote(path) + "}"; }

// The one filter that archive dialogs are expected to carry; text dialogs carry only the filters
// in the request.
const FileFilter kArchiveFilter{"Lumora Studio project", {"tessel5p"}};

TEST(ArchiveDialogs, RequestsCarryTheGivenFiltersAndDefaultName) {
  struct Case {
    const char* command;
    const char* args;
    const char* kind;
    std::vector<FileFilter> filters;
    std::optional<std::string> default_name;
  };
  // Requests appear in object and array form, and a null or absent path makes save_archive ask a
  // dialog; the last case mixes object and array filters, both read as name and extensions.
  const Case cases[] = {
      {"open_archive", "{}", "open", {kArchiveFilter}, std::nullopt},
      {"save_archive", R"({"req":{"contents":"c","suggestedName":"Course.tessel5p"}})", "save", {kArchiveFilter},
       "Course.tessel5p"},
      {"save_archive", R"({"req":{"path":null,"contents":"c","suggestedName":"n"}})", "save", {kArchiveFilter}, "n"},
      {"save_archive", R"({"req":[null,"c","n"]})", "save", {kArchiveFilter}, "n"},
      {"save_text", R"({"req":{"suggestedName":"notes.md","contents":"c"}})", "save", {}, "notes.md"},
      {"save_text", R"({"req":{"suggestedName":"e","contents":"c","filters":[]}})", "save", {}, "e"},
      {"save_text", R"({"req":["e","c"]})", "save", {}, "e"},
      {"save_text",
       R"({"req":{"suggestedName":"e","contents":"c","filters":[{"name":"CSV","extensions":["csv","txt"]},["All",[]]]}})",
       "save", {{"CSV", {"csv", "txt"}}, {"All", {}}}, "e"},
  };
  TestApp app;
  for (const auto& c : cases) {
    // A queued cancel ends the dialog at once; only the recorded request is checked, and the
    // answer is dropped.
    app.host().queue_cancel();
    (void)app.call(c.command, c.args);
    const auto requests = app.host().take_requests();
    ASSERT_EQ(requests.size(), 1u) << c.command << " " << c.args;
    EXPECT_EQ(requests[0].kind, c.kind) << c.args;
    EXPECT_EQ(requests[0].dialog.filters, c.filters) << c.args;
    EXPECT_EQ(requests[0].dialog.default_name, c.default_name) << c.args;
    EXPECT_EQ(requests[0].dialog.start_dir, std::nullopt) << c.args;
  }
}

TEST(ArchiveDialogs, CancelAndNonFileAnswers) {
  TestApp app;
  const std::pair<const char*, const char*> calls[] = {
      {"open_archive", "{}"},
      {"save_text", R"({"req":{"suggestedName":"a","contents":"c"}})"},
      {"save_archive", R"({"req":{"contents":"c","suggestedName":"a"}})"},
  };
  app.host().queue_cancel();
  // A cancelled open or text save answers JSON null, while a cancelled archive save is an error.
  EXPECT_EQ(app.ok_text(calls[0].first, calls[0].second), "null");
  app.host().queue_cancel();
  EXPECT_EQ(app.ok_text(calls[1].first, calls[1].second), "null");
  app.host().queue_cancel();
  EXPECT_EQ(app.error(calls[2].first, calls[2].second), "Save canceled");

  // All three commands refuse a location with no local file in the same way, and nothing is
  // recorded as written.
  const std::string uri = "dav://server/course.tessel5p";
  for (const auto& [command, args] : calls) {
    app.host().queue_location(uri);
    EXPECT_EQ(app.error(command, args), not_a_file_path_error()) << command;
  }
  EXPECT_TRUE(app.state().written_files.snapshot().empty());
}

TEST(ArchiveRequests, ArrayFormsAndTheirErrors) {
  struct Case {
    const char* command;
    const char* req;
    const char* error;  // nullptr: accepted (the dialog is then cancelled)
  };
  // An array must have exactly the struct's element count; too few names that count, too many asks
  // for fewer, and nested filters follow the same rule.
  const Case cases[] = {
      {"save_text", R"(["n","c",[["Text",["txt"]]]])", nullptr},
      {"save_text", R"(["n"])", "invalid length 1, expected struct SaveTextRequest with 3 elements"},
      {"save_text", R"(["n","c",[],4])", "invalid length 4, expected fewer elements in array"},
      {"save_text", R"(["n","c",[["Text"]]])", "invalid length 1, expected struct SaveTextFilter with 2 elements"},
      {"save_text", R"({"suggestedName":"n","contents":"c","filters":[{"name":"T"}]})", "missing field `extensions`"},
      {"save_text", R"({"contents":"c"})", "missing field `suggestedName`"},
      {"save_text", R"("text")", "invalid type: string \"text\", expected struct SaveTextRequest"},
      {"save_archive", R"(["c","n"])", "invalid length 2, expected struct SaveArchiveRequest with 3 elements"},
      {"save_archive", R"({"path":5,"contents":"c","suggestedName":"n"})",
       "invalid type: integer `5`, expected a string"},
      {"save_archive", R"({"path":null,"contents":"c"})", "missing field `suggestedName`"},
  };
  TestApp app;
  for (const auto& c : cases) {
    app.host().queue_cancel();
    // A rejected req never reaches the dialog, so its cancel stays queued; since every queued
    // answer is a cancel, each accepted case still gets one.
    const Answer answer = app.call(c.command, std::string(R"({"req":)") + c.req + "}");
    (void)app.host().take_requests();
    if (c.error == nullptr) {
      EXPECT_TRUE(answer.ok) << c.req << ": " << answer.error;
    } else {
      // Every argument error is wrapped with the argument name req and the command name.
      EXPECT_EQ(answer.error, fmt::format("invalid args `req` for command `{}`: {}", c.command, c.error)) << c.req;
    }
  }
  EXPECT_EQ(app.error("write_snapshot", R"({"req":["p","c"]})"),
            "invalid args `req` for command `write_snapshot`: invalid length 2, expected struct SnapshotRequest with 3 "
            "elements");
}

TEST(SaveText, WritesCreatesFoldersAndRecordsTheResolvedPath) {
  TestApp app;
  // The picked path runs through a folder that does not exist yet and leaves it with .., so the
  // save must create deeper and write new/notes.txt.
  const fs::path chosen = app.root() / "new" / "deeper" / ".." / "notes.txt";
  fs::create_directories(app.root() / "new");
  const std::string args = R"({"req":{"suggestedName":"notes.txt","contents":"caf\u00e9"}})";
  // Saving twice replaces the file, and the reply echoes the path as picked, with deeper/.. still
  // in it.
  for (int i = 0; i < 2; ++i) {
    app.host().queue_path(chosen);
    EXPECT_EQ(app.ok_text("save_text", args), saved(chosen.string()));
  }
  const fs::path resolved = fs::canonical(app.root() / "new" / "notes.txt");
  EXPECT_EQ(read_test_file(resolved), "caf\u00e9");
  // written_files holds the canonical path and keeps duplicates.
  EXPECT_EQ(app.state().written_files.snapshot(), (std::vector<fs::path>{resolved, resolved}));
  EXPECT_TRUE(fs::is_directory(app.root() / "new" / "deeper"));
}

TEST(SaveText, WritesThroughALinkTheUserPicked) {
  TestApp app;
  write_test_file(app.root() / "real.txt", "old");
  fs::create_symlink(app.root() / "real.txt", app.root() / "link.txt");
  app.host().queue_path(app.root() / "link.txt");
  EXPECT_EQ(app.ok_text("save_text", R"({"req":{"suggestedName":"a","contents":"new"}})"),
            saved((app.root() / "link.txt").string()));
  // The link stays a link and its target gets the new text; the record names the target's
  // canonical path.
  EXPECT_TRUE(fs::is_symlink(app.root() / "link.txt"));
  EXPECT_EQ(read_test_file(app.root() / "real.txt"), "new");
  EXPECT_EQ(app.state().written_files.snapshot(), std::vector<fs::path>{fs::canonical(app.root() / "real.txt")});
}

TEST(SaveArchive, DialogTargetIsWrittenButNotRecorded) {
  TestApp app;
  const fs::path chosen = app.root() / "picked" / "Course.tessel5p";
  app.host().queue_path(chosen);
  EXPECT_EQ(app.ok_text("save_archive", R"({"req":{"contents":"body\r\n","suggestedName":"Course.tessel5p"}})"),
            saved(chosen.string()));
  // The missing picked folder is created, and the contents are written byte for byte, \r\n
  // included.
  EXPECT_EQ(read_test_file(chosen), "body\r\n");
  // A dialog-picked archive save is not added to written_files.
  EXPECT_TRUE(app.state().written_files.snapshot().empty());
}

TEST(SaveArchive, PathsAreHeldInsideTheExportsFolder) {
  TestApp app;
  const fs::path exports = app.state().output_dir;
  // Removed so that the first save has to create the exports folder.
  fs::remove_all(exports);
  const auto save = [&](const std::string& path) {
    return app.call("save_archive", dump_json(json{{"req", {{"path", path}, {"contents", "c"}, {"suggestedName", "n"}}}}));
  };

  // Inside: the exports folder is made first, and the resolved path answered.
  const Answer inside = save((exports / "." / "a.tessel5p").string());
  ASSERT_TRUE(inside.ok) << inside.error;
  const fs::path written = fs::canonical(exports) / "a.tessel5p";
  EXPECT_EQ(inside.reply.body, saved(written.string()));
  EXPECT_EQ(read_test_file(written), "c");

  fs::create_directories(app.root() / "Exports2");
  fs::create_directory_symlink(app.root() / "Exports2", exports / "linked");
  write_test_file(app.root() / "Exports2" / "kept.tessel5p", "kept");
  fs::create_symlink(app.root() / "Exports2" / "kept.tessel5p", exports / "file-link.tessel5p");
  // An empty path or one holding a NUL byte is unusable; a folder outside, a .. escape, a link to
  // a folder or file outside, and a subfolder that does not exist are all outside.
  const std::pair<std::string, std::string_view> refused[] = {
      {"", kPathNotUsable},
      {(app.root() / "Exports2" / "b.tessel5p").string(), kPathOutside},
      {(exports / ".." / ".." / "b.tessel5p").string(), kPathOutside},
      {(exports / "linked" / "b.tessel5p").string(), kPathOutside},
      {(exports / "file-link.tessel5p").string(), kPathOutside},
      {(exports / "missing" / "b.tessel5p").string(), kPathOutside},
      {(exports / "b.tessel5p").string() + std::string("\0x", 2), kPathNotUsable},
  };
  for (const auto& [path, error] : refused) {
    const Answer answer = save(path);
    EXPECT_FALSE(answer.ok) << path;
    EXPECT_EQ(answer.error, error) << path;
  }
  // The exports folder itself lies inside, but no file may replace it, and no temporary
  // file is left beside it.
  EXPECT_EQ(save(exports.string()).error, "Is a directory (os error 21)");
  // The exports folder must be the only entry of its parent, so the failed write left no temporary
  // file there.
  EXPECT_EQ(std::distance(fs::directory_iterator(exports.parent_path()), fs::directory_iterator()), 1);
  // Neither link let a write through: the linked file keeps its text, and no b.tessel5p appeared
  // outside.
  EXPECT_EQ(read_test_file(app.root() / "Exports2" / "kept.tessel5p"), "kept");
  EXPECT_FALSE(fs::exists(app.root() / "Exports2" / "b.tessel5p"));
  // A save with an explicit path never opens a dialog.
  EXPECT_TRUE(app.host().take_requests().empty());
}

TEST(OpenArchive, AnswersTheChosenPathAndItsText) {
  TestApp app;
  fs::create_directories(app.root() / "in");
  write_test_file(app.root() / "in" / "c.tessel5p", "text \u00e9\n");
  // Bytes that are not valid UTF-8, which open_archive is expected to refuse.
  write_test_file(app.root() / "in" / "bad.tessel5p", "\xc3\x28");
  const fs::path chosen = app.root() / "in" / "." / "c.tessel5p";
  app.host().queue_path(chosen);
  // The reply echoes the path as picked, with . still in it, and the file's text as a JSON string.
  EXPECT_EQ(app.ok_text("open_archive", "{}"),
            "{\"path\":" + json_quote(chosen.string()) + ",\"contents\":\"text \u00e9\\n\"}");

  app.host().queue_path(app.root() / "in" / "bad.tessel5p");
  EXPECT_EQ(app.error("open_archive", "{}"), "stream did not contain valid UTF-8");
  app.host().queue_path(app.root() / "in" / "none.tessel5p");
  // For a missing file, the OS error text is passed through.
  EXPECT_EQ(app.error("open_archive", "{}"), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace lumora
