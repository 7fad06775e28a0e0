/*
 * Tests the snapshot archive in three layers. The first reads the key/value header at the top of a
 * snapshot file and recognises snapshot names by their extension. The second writes snapshots
 * named after their UTC second and prunes the folder to fifty. The third runs the four snapshot
 * commands end to end through a test application. Header and store tests work on files in a
 * temporary folder. Retention tests fill a folder with fill_snapshots first and then check what
 * one further write leaves behind. Command tests go through TestApp, whose data folder holds one
 * snapshots subfolder per project id.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "archive/project_file.h"
#include "archive/snapshot_header.h"
#include "archive/snapshot_store.h"
#include "media/confine_path.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::read_test_file;
using testing::TempDir;
using testing::write_test_file;
using testing::TestApp;

// Lists the bare names of one folder's direct entries, sorted so that tests can compare against a
// fixed vector whatever order the file system lists in; directory_iterator throws if the folder
// does not exist.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Repeats one line `count` times; lines(23, "-----\n") gives 23 dash lines, so the next line
// appended is the file's 24th.
std::string lines(int count, std::string_view line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// Each case writes its text to one file and reads back the three keys that the snapshot list
// shows; an absent key compares as empty text, so an empty expectation means the key is missing or
// empty.
TEST(SnapshotHeader, ReadsTheListedValues) {
  struct Case {
    const char* name;
    std::string text;
    std::string created, note, sum;
  };
  // The rules these cases pin down. Reading stops at a blank or white-space-only line, after the
  // 24th line, or at a line longer than kMaxHeaderLineBytes, keeping the pairs read so far. Dash
  // lines and lines without a colon are passed over but still count toward the 24. Only the first
  // colon splits a line, and Unicode white space is trimmed at both ends. Invalid UTF-8 inside the
  // header empties the whole result, including a line that is also too long. Invalid bytes after
  // the header end are body and do not matter.
  const Case cases[] = {
      {"plain", "created: 1\nnote: n\nsum: s\n\nbody", "1", "n", "s"},
      {"crlf", "created: 1\r\nnote: n\r\nsum: s\r\n\r\nbody", "1", "n", "s"},
      {"colons stay in the value", "created: 2026-03-14T09:15:02Z\n", "2026-03-14T09:15:02Z", "", ""},
      {"spaces and tabs trimmed, inner kept", " \tnote \t:  two  words\t \n", "", "two  words", ""},
      {"unicode white space trimmed", "\u00a0created\u3000:\u2003x y\u2029\n", "x y", "", ""},
      {"unicode white space line ends", "created: 1\n\u3000\u00a0\nsum: s\n", "1", "", ""},
      {"second key wins", "note: first\nnote: second\n", "", "second", ""},
      {"leading dashes passed over", "-----\ncreated: 1\n", "1", "", ""},
      {"dashes between lines", "created: 1\n----------\nsum: s\n", "1", "", "s"},
      {"blank line ends", "created: 1\n\nsum: s\n", "1", "", ""},
      {"white space line ends", "created: 1\n \t \nsum: s\n", "1", "", ""},
      {"lines without colon passed over", "tessel project\ncreated: 1\n", "1", "", ""},
      {"keys are case sensitive", "Created: 1\nNOTE: n\n", "", "", ""},
      {"last line without line feed", "created: 1\nsum: s", "1", "", "s"},
      {"24th line read", lines(23, "-----\n") + "sum: s\n", "", "", "s"},
      {"25th line not read", lines(24, "-----\n") + "sum: s\n", "", "", ""},
      {"25th line not read after pairs", lines(24, "x: y\n") + "sum: s\n", "", "", ""},
      {"empty file", "", "", "", ""},
      {"invalid utf-8 drops everything", "created: 1\nnote: \xff\xfe\n", "", "", ""},
      {"invalid utf-8 after the header is body", "created: 1\n\n\xff\xfe", "1", "", ""},
      {"over-long line ends the header", "created: 1\nnote: " + std::string(kMaxHeaderLineBytes, 'n') + "\nsum: s\n",
       "1", "", ""},
      {"over-long first line without line feed", std::string(3 * kMaxHeaderLineBytes, 'x'), "", "", ""},
      {"over-long line that is not utf-8 drops everything",
       "created: 1\nnote: \xff" + std::string(kMaxHeaderLineBytes, 'n') + "\n", "", "", ""},
      {"over-long line cut inside a character ends the header",
       "created: 1\n" + std::string(kMaxHeaderLineBytes - 1, 'n') + "\u00e9\nsum: s\n", "1", "", ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const fs::path path = dir.path() / "case.tessel5p";
    write_test_file(path, c.text);
    const SnapshotHeader header = read_snapshot_header(path);
    // The header behaves as a map from key to value; folding missing keys into empty text lets a
    // single expectation column cover both absent and empty values.
    const auto value = [&](const char* key) { return header.contains(key) ? header.at(key) : std::string(); };
    EXPECT_EQ(value("created"), c.created) << c.name;
    EXPECT_EQ(value("note"), c.note) << c.name;
    EXPECT_EQ(value("sum"), c.sum) << c.name;
  }
}

// A line that starts with the colon yields the empty key, which is kept like any other rather than
// dropped, so the whole header equals a one-entry map.
TEST(SnapshotHeader, EmptyKeyIsStored) {
  TempDir dir;
  write_test_file(dir.path() / "a.tessel5p", ": value\n");
  EXPECT_EQ(read_snapshot_header(dir.path() / "a.tessel5p"), (SnapshotHeader{{"", "value"}}));
}

// Opening a FIFO for reading would wait for a writer. The header reader must return an empty
// header, and not fail, for a FIFO or a directory that carries the snapshot extension, and for a
// path that does not exist.
TEST(SnapshotHeader, NeverBlocksOnFifosOrReadsFolders) {
  TempDir dir;
  // ASSERT ends the test if the FIFO cannot be made, since the checks below would then test
  // nothing.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.tessel5p").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder.tessel5p");
  EXPECT_TRUE(read_snapshot_header(dir.path() / "pipe.tessel5p").empty());
  EXPECT_TRUE(read_snapshot_header(dir.path() / "folder.tessel5p").empty());
  EXPECT_TRUE(read_snapshot_header(dir.path() / "missing.tessel5p").empty());
}

// A name passes only if its last component ends in the lower-case `.tessel5p` with at least one
// character before it. So `.tessel5p` fails but `..tessel5p` passes, `a.tessel5p/..` is judged by
// `..`, and hidden atomic-write temporaries end in `.tmp` and do not count.
TEST(ProjectFile, ExtensionTest) {
  const std::pair<const char*, bool> cases[] = {
      {"20260314T091502.tessel5p", true}, {"a.b.tessel5p", true},     {"/x/y/a.tessel5p", true},
      {"..tessel5p", true},               {".tessel5p", false},       {"a.TESSEL5P", false},
      {"a.tessel5p.bak", false},          {"tessel5p", false},        {"..", false},
      {"a.tessel5p/..", false},           {"a.", false},              {".a.tessel5p.1f2e.tmp", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(has_project_extension(name), expected) << name;
}

// The name is the given Unix second as a compact UTC date and time plus the extension: 1773479702
// gives 20260314T091502, and 0 gives 19700101T000000.
TEST(SnapshotStore, FileNameIsTheUtcSecond) {
  EXPECT_EQ(snapshot_file_name(1773479702), "20260314T091502.tessel5p");
  EXPECT_EQ(snapshot_file_name(0), "19700101T000000.tessel5p");
}

// Two writes in the same second go to the same path, and the second one replaces the first; the
// contents, with CRLF and non-ASCII text, must come back byte for byte.
TEST(SnapshotStore, WritesByteForByteAndReplacesTheSameSecond) {
  TempDir dir;
  // This folder does not exist yet, so the first write must create it, including its parent.
  const fs::path folder = dir.path() / "snapshots" / "p";
  const std::string contents = "created: 1\r\nnote: \u00e9\n\nbody\0tail";
  auto first = write_snapshot_file(folder, "old", 1773479702);
  ASSERT_TRUE(first) << first.error();
  auto second = write_snapshot_file(folder, contents, 1773479702);
  ASSERT_TRUE(second) << second.error();
  // The same path from both calls shows that a second write in the same second replaces the first
  // file rather than adding another.
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(read_test_file(*second), contents);
  // Nothing but the snapshot itself: the temporary file went with the rename.
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"20260314T091502.tessel5p"});
}

// A snapshot folder with `count` snapshot files named after consecutive seconds from `first`.
void fill_snapshots(const fs::path& folder, int count, std::int64_t first) {
  // Files are named with snapshot_file_name so that the store takes them as its own; their content
  // does not matter to the retention tests below.
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) write_test_file(folder / snapshot_file_name(first + i), "created: old\n");
}

// Unix seconds whose order is all that retention sees: k2020 < k2026 < k2099. k2026 is also the
// second that the file-name test converts.
constexpr std::int64_t k2020 = 1577836800;
constexpr std::int64_t k2026 = 1773479702;
constexpr std::int64_t k2099 = 4070908800;

// Only entries that pass has_project_extension are counted, so the neighbour files that the tests
// add never change the total.
std::size_t count_snapshots(const fs::path& folder) {
  const auto names = names_in(folder);
  return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const std::string& n) {
    return has_project_extension(n);
  }));
}

// Fifty old snapshots plus one new would make 51. The write removes the oldest by name (k2020) and
// keeps the next one, so 50 remain. Names that fail the extension test, including near misses in
// case and suffix, are left in place.
TEST(SnapshotRetention, KeepsFiftyAndLeavesOtherFilesAlone) {
  TempDir dir;
  const fs::path folder = dir.path() / "p";
  fill_snapshots(folder, 50, k2020);
  const char* neighbours[] = {"notes.txt", "a.tessel5p.bak", ".tessel5p", "B.TESSEL5P", "0.tmp"};
  for (const char* name : neighbours) write_test_file(folder / name, "x");

  ASSERT_TRUE(write_snapshot_file(folder, "new", k2026));
  EXPECT_EQ(count_snapshots(folder), 50u);
  EXPECT_FALSE(fs::exists(folder / snapshot_file_name(k2020)));
  EXPECT_TRUE(fs::exists(folder / snapshot_file_name(k2020 + 1)));
  EXPECT_TRUE(fs::exists(folder / snapshot_file_name(k2026)));
  for (const char* name : neighbours) EXPECT_TRUE(fs::exists(folder / name)) << name;
}

// Below the limit nothing goes: 49 plus the new one makes exactly 50, and the oldest file stays.
TEST(SnapshotRetention, FortyNineGrowToFifty) {
  TempDir dir;
  fill_snapshots(dir.path(), 49, k2020);
  ASSERT_TRUE(write_snapshot_file(dir.path(), "new", k2026));
  EXPECT_EQ(count_snapshots(dir.path()), 50u);
  EXPECT_TRUE(fs::exists(dir.path() / snapshot_file_name(k2020)));
}

// The file just written is never the one pruned, even when its name sorts first. With fifty k2099
// files present, the k2026 write survives with its own contents, and the oldest of the others,
// snapshot_file_name(k2099), is removed instead.
TEST(SnapshotRetention, NewestSurvivesAClockSetBack) {
  TempDir dir;
  fill_snapshots(dir.path(), 50, k2099);
  auto written = write_snapshot_file(dir.path(), "new", k2026);
  ASSERT_TRUE(written);
  EXPECT_EQ(read_test_file(*written), "new");
  EXPECT_EQ(count_snapshots(dir.path()), 50u);
  EXPECT_FALSE(fs::exists(dir.path() / snapshot_file_name(k2099)));
}

// A directory that sorts first cannot be removed as a file. The write still succeeds and the
// directory stays, and no other snapshot is removed in its place, so the count rises to 51.
TEST(SnapshotRetention, UndeletableEntryStaysAndCounts) {
  TempDir dir;
  fill_snapshots(dir.path(), 49, k2020);
  fs::create_directory(dir.path() / "0.tessel5p");  // sorts first, cannot be unlinked
  // The file inside keeps the directory non-empty, so no removal call could take it either.
  write_test_file(dir.path() / "0.tessel5p" / "inside", "x");
  ASSERT_TRUE(write_snapshot_file(dir.path(), "new", k2026));
  EXPECT_TRUE(fs::is_directory(dir.path() / "0.tessel5p"));
  EXPECT_EQ(count_snapshots(dir.path()), 51u);
}

// The commands, end to end.
class SnapshotCommands : public ::testing::Test {
 protected:
  // Each project's snapshots live in data_dir/snapshots/<id>; tests build the expected paths from
  // this rather than asking the app.
  fs::path folder(std::string_view id) { return app.state().data_dir / "snapshots" / std::string(id); }
  // write_snapshot takes its arguments nested under `req`, here with an empty note; the ok answer
  // holds the written path under `path`.
  json write(std::string_view id, std::string_view contents) {
    return app.ok("write_snapshot", dump_json(json{{"req", {{"projectId", id}, {"contents", contents}, {"note", ""}}}}));
  }
  // Argument object for read_snapshot and delete_snapshot: the project id and the snapshot's full
  // path as text.
  json args(std::string_view id, const fs::path& path) {
    return json{{"projectId", id}, {"path", path.string()}};
  }
  // gtest builds a fresh fixture for each TEST_F, so every test gets its own application.
  TestApp app;
};

// Listing a project that was never written answers an empty array and creates no folder; after the
// delete, the folder stays but lists empty.
TEST_F(SnapshotCommands, WriteListReadDelete) {
  EXPECT_EQ(app.ok_text("list_snapshots", R"({"projectId":"p"})"), "[]");
  EXPECT_FALSE(fs::exists(folder("p")));

  const std::string contents = "created: 2026\nnote: n\nsum: s\n\n{\"body\":true}";
  const json saved = write("p", contents);
  const fs::path path = saved["path"].get<std::string>();
  EXPECT_EQ(path.parent_path(), folder("p"));
  // Each entry carries the path and the three header values read from the file; json_quote escapes
  // the path so that it can be spliced into the expected JSON text.
  EXPECT_EQ(app.ok("list_snapshots", R"({"projectId":"p"})"),
            json::parse(R"([{"path":)" + json_quote(path.string()) + R"(,"created":"2026","note":"n","sum":"s"}])"));
  // read_snapshot answers the whole file, header and body, as one JSON string.
  EXPECT_EQ(app.ok("read_snapshot", dump_json(args("p", path))), contents);
  EXPECT_EQ(app.ok_text("delete_snapshot", dump_json(args("p", path))), "null");
  EXPECT_EQ(app.ok_text("list_snapshots", R"({"projectId":"p"})"), "[]");
  EXPECT_TRUE(fs::is_directory(folder("p")));
}

TEST_F(SnapshotCommands, ListOrdersByCreatedStably) {
  fs::create_directories(folder("p"));
  // `created` compares as text ("2" above "10"); equal values keep the folder's listing order.
  const std::pair<const char*, const char*> files[] = {
      {"a.tessel5p", "created: 2\n"}, {"b.tessel5p", "created: 10\n"}, {"c.tessel5p", "note: none\n"},
      {"d.tessel5p", "created: 2\n"}, {"e.tessel5p", "created: 21\n"}, {"f.txt", "created: 9\n"},
  };
  for (const auto& [name, text] : files) write_test_file(folder("p") / name, text);
  // The folder's own listing order of a and d, the two files with equal `created` values; the
  // stable sort must keep that order, so the expectation takes it from here instead of fixing it.
  std::vector<std::string> twos;
  for (const auto& entry : fs::directory_iterator(folder("p"))) {
    const auto name = entry.path().filename().string();
    if (name == "a.tessel5p" || name == "d.tessel5p") twos.push_back(name);
  }
  const json listed = app.ok("list_snapshots", R"({"projectId":"p"})");
  std::vector<std::string> names;
  for (const auto& info : listed) names.push_back(fs::path(info["path"].get<std::string>()).filename().string());
  // Descending text order of `created`: "21" > "2" > "10" > "". The file without `created` sorts
  // last as empty text, and f.txt is left out for its extension.
  EXPECT_EQ(names, (std::vector<std::string>{"e.tessel5p", twos[0], twos[1], "b.tessel5p", "c.tessel5p"}));
}

// All four commands refuse each id that is empty, a dot entry, contains a slash, backslash, colon
// or NUL byte, or is absolute, and answer kProjectIdNotUsable.
TEST_F(SnapshotCommands, RefusesIdsThatAreNotOnePlainComponent) {
  const char* ids[] = {"", ".", "..", "a/b", "a\\b", "c:x", "/abs"};
  std::vector<std::string> id_texts(std::begin(ids), std::end(ids));
  // The explicit length keeps the NUL byte inside the string instead of ending it there.
  id_texts.push_back(std::string("a\0b", 3));
  for (const auto& id : id_texts) {
    const json with_path = {{"projectId", id}, {"path", "x.tessel5p"}};
    const json req = {{"req", {{"projectId", id}, {"contents", "c"}, {"note", ""}}}};
    EXPECT_EQ(app.error("write_snapshot", dump_json(req)), kProjectIdNotUsable) << id;
    EXPECT_EQ(app.error("list_snapshots", dump_json(json{{"projectId", id}})), kProjectIdNotUsable) << id;
    EXPECT_EQ(app.error("read_snapshot", dump_json(with_path)), kProjectIdNotUsable) << id;
    EXPECT_EQ(app.error("delete_snapshot", dump_json(with_path)), kProjectIdNotUsable) << id;
  }
  // No refused call, write_snapshot included, may create the snapshots folder.
  EXPECT_FALSE(fs::exists(app.state().data_dir / "snapshots"));
}

// read and delete accept only snapshot files in the named project's own folder. Paths into another
// project, routes through `..` and links leading out are refused, as are other extensions and NUL
// bytes; the two commands word the outside case differently.
TEST_F(SnapshotCommands, ReadAndDeleteStayInTheProjectsFolder) {
  const fs::path mine = write("p", "created: 1\n")["path"].get<std::string>();
  const fs::path other = write("p2", "created: 2\n")["path"].get<std::string>();
  write_test_file(folder("p") / "notes.txt", "x");
  const fs::path outside = app.root() / "outside.tessel5p";
  write_test_file(outside, "secret");
  // A link with a snapshot name inside the project's folder, pointing at a file outside it;
  // neither command may follow it.
  fs::create_symlink(outside, folder("p") / "link.tessel5p");

  struct Case {
    const char* command;
    fs::path path;
    std::string error;
  };
  const Case cases[] = {
      {"read_snapshot", other, std::string(kPathOutside)},
      {"read_snapshot", folder("p") / ".." / "p2" / other.filename(), std::string(kPathOutside)},
      {"read_snapshot", folder("p") / "link.tessel5p", std::string(kPathOutside)},
      {"read_snapshot", folder("p") / "notes.txt", std::string(kNotASnapshot)},
      {"read_snapshot", "", std::string(kPathNotUsable)},
      {"delete_snapshot", other, std::string(kSnapshotNotInFolder)},
      {"delete_snapshot", folder("p") / "link.tessel5p", std::string(kSnapshotNotInFolder)},
      {"delete_snapshot", folder("p") / "notes.txt", std::string(kNotASnapshot)},
      {"delete_snapshot", folder("p") / "gone.tessel5p", "No such file or directory (os error 2)"},
      {"delete_snapshot", mine.string() + std::string("\0.x", 3), std::string(kPathNotUsable)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app.error(c.command, dump_json(args("p", c.path))), c.error) << c.command << " " << c.path;

  // After all the refusals, nothing was deleted and the outside file still holds its text.
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_EQ(read_test_file(outside), "secret");
  // For project `never`, whose folder was never created, the answer is the system's not-found text
  // rather than an outside-path error.
  EXPECT_EQ(app.error("read_snapshot", dump_json(args("never", mine))), "No such file or directory (os error 2)");
}

// read_snapshot fails on bytes that are not UTF-8, while list_snapshots still lists such a file,
// and an empty one, with empty header values.
TEST_F(SnapshotCommands, ReadRefusesInvalidUtf8AndListShowsEmptyValues) {
  fs::create_directories(folder("p"));
  write_test_file(folder("p") / "bad.tessel5p", "created: \xff\n");
  write_test_file(folder("p") / "empty.tessel5p", "");
  EXPECT_EQ(app.error("read_snapshot", dump_json(args("p", folder("p") / "bad.tessel5p"))),
            "stream did not contain valid UTF-8");
  for (const auto& info : app.ok("list_snapshots", R"({"projectId":"p"})")) {
    EXPECT_EQ(info["created"], "");
    EXPECT_EQ(info["note"], "");
    EXPECT_EQ(info["sum"], "");
  }
}

}  // namespace
}  // namespace lumora
