/*
 * Tests saving export packages and revealing them afterwards. save_export asks the test host for a
 * location through a save dialog, writes the bytes there, and records the path in the session's
 * written_files. reveal_in_folder reveals only a path that still exists and is in that record.
 * Before each save the host is given its dialog answer (a path, a cancel, or a location that is
 * not a file), and it records every dialog and reveal request for checking. write_file_atomically
 * is also tested on its own: a write that fails must leave the old target whole and no extra file
 * behind.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <fstream>

#include "util/atomic_file.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

// bytes_json is a JSON array of byte values. The name is spliced in as is, so callers pass names
// that need no escaping.
std::string save_args(std::string_view bytes_json, std::string_view name) {
  return std::string(R"({"bytes":)") + std::string(bytes_json) + R"(,"suggestedName":")" + std::string(name) + "\"}";
}

std::string reveal_args(const fs::path& path) { return R"({"path":)" + json_quote(path.string()) + "}"; }

// The bytes [80,75,0,255] land as the four bytes "PK\0\xff" in folders the save creates. The
// answer is the chosen path as a JSON string. The dialog's filter comes from the suggested name's
// .h5p extension, and it starts in the output folder. A reveal error from the host is reported
// with a prefix, and a removed file is refused before the host is asked.
TEST(SaveExport, WritesWhereTheUserChoseAndRevealsOnlyThatFile) {
  TestApp app;
  const fs::path target = app.root() / "chosen" / "deeper" / "course.h5p";
  app.host().queue_path(target);
  EXPECT_EQ(app.ok_text("save_export", save_args("[80,75,0,255]", "course.h5p")), json_quote(target.string()));
  EXPECT_EQ(read_test_file(target), std::string("PK\0\xff", 4));

  const auto requests = app.host().take_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, "save");
  EXPECT_EQ(requests[0].dialog.filters, (std::vector<FileFilter>{{"H5P package", {"h5p"}}}));
  EXPECT_EQ(requests[0].dialog.default_name, "course.h5p");
  EXPECT_EQ(requests[0].dialog.start_dir, app.state().output_dir);

  // Another spelling of the same file is the same file.
  const fs::path other_spelling = app.root() / "chosen" / "." / "deeper" / ".." / "deeper" / "course.h5p";
  for (const auto& path : {target, other_spelling}) {
    EXPECT_EQ(app.ok_text("reveal_in_folder", reveal_args(path)), "null");
    const auto revealed = app.host().take_requests();
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0].kind, "reveal");
    // The host is always handed the canonical path, so the spelling with "." and ".." reaches the
    // same recorded file.
    EXPECT_EQ(revealed[0].path, fs::canonical(target));
  }

  app.host().set_reveal_error("No such file or directory (os error 2)");
  EXPECT_EQ(app.error("reveal_in_folder", reveal_args(target)),
            "Could not open Explorer: No such file or directory (os error 2)");

  fs::remove(target);
  EXPECT_EQ(app.error("reveal_in_folder", reveal_args(target)), "That file no longer exists.");
}

// The second save replaces the longer first content with the single byte 4 and keeps the 0640
// mode. written_files gains one entry per save, even for the same path. A .zip name selects the
// "Course archive" filter.
TEST(SaveExport, SavingTwiceReplacesTheFileAndKeepsItsMode) {
  TestApp app;
  const fs::path target = app.root() / "course.zip";
  std::ofstream(target) << "an older and longer file";
  ::chmod(target.c_str(), 0640);
  for (const char* bytes : {"[1,2,3]", "[4]"}) {
    app.host().queue_path(target);
    app.ok("save_export", save_args(bytes, "course.zip"));
  }
  EXPECT_EQ(read_test_file(target), "\x04");
  struct stat info {};
  ::stat(target.c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(app.state().written_files.snapshot(), (std::vector<fs::path>{target, target}));
  EXPECT_EQ(app.host().take_requests().at(0).dialog.filters.at(0), (FileFilter{"Course archive", {"zip"}}));
}

// A cancel, a location that is not a file path, a folder as target, and a path running through a
// plain file each fail with their own text. Nothing is recorded, and the root keeps only its three
// entries, so no temporary file is left behind.
TEST(SaveExport, FailuresWriteNothingAndRecordNothing) {
  TestApp app;
  const fs::path folder = app.root() / "target-is-a-folder";
  fs::create_directories(folder / "inside");
  std::ofstream(app.root() / "plain-file") << "x";

  app.host().queue_cancel();
  EXPECT_EQ(app.error("save_export", save_args("[1]", "a.h5p")), "Save cancelled");
  app.host().queue_location("content://provider/document/7");
  EXPECT_EQ(app.error("save_export", save_args("[1]", "a.h5p")),
            not_a_file_path_error());
  app.host().queue_path(folder);
  EXPECT_EQ(app.error("save_export", save_args("[1]", "a.h5p")), "Is a directory (os error 21)");
  app.host().queue_path(app.root() / "plain-file" / "sub" / "a.h5p");
  EXPECT_TRUE(app.error("save_export", save_args("[1]", "a.h5p")).ends_with(" (os error 20)"));

  EXPECT_TRUE(app.state().written_files.snapshot().empty());
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(folder.parent_path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<fs::path>{"home", "plain-file", "target-is-a-folder"}));
}

// A missing file and an empty path get "no longer exists" even though this session never wrote
// them either, so existence is checked before the session record. No request reaches the host in
// any of these cases.
TEST(RevealInFolder, RefusesFilesThisSessionDidNotWrite) {
  TestApp app;
  const fs::path stranger = app.root() / "stranger.h5p";
  std::ofstream(stranger) << "x";
  EXPECT_EQ(app.error("reveal_in_folder", reveal_args(stranger)), "That file was not written by this session.");
  EXPECT_EQ(app.error("reveal_in_folder", reveal_args(app.root() / "missing.h5p")), "That file no longer exists.");
  EXPECT_EQ(app.error("reveal_in_folder", R"({"path":""})"), "That file no longer exists.");
  EXPECT_TRUE(app.host().take_requests().empty());
}

// A write into a missing folder fails with the OS text, and the folder still holds only the one
// completed file.
TEST(AtomicPackageWrite, LeavesTheTargetAsItWasWhenTheWriteFails) {
  TempDir dir;
  const fs::path target = dir.path() / "package.h5p";
  ASSERT_TRUE(write_file_atomically(target, "complete"));
  EXPECT_EQ(read_test_file(target), "complete");
  EXPECT_EQ(write_file_atomically(dir.path() / "missing-folder" / "x", "y").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicPackageWrite, AWriteThatFailsHalfWayKeepsTheOldFile) {
  TempDir dir;
  const fs::path target = dir.path() / "package.h5p";
  std::ofstream(target) << "old";
  // A file-size limit makes the write itself fail part way, as a full disk would.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // With SIGXFSZ ignored, a write over the 4-byte soft limit fails with EFBIG (os error 27)
  // instead of the signal ending the process.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const Status written = write_file_atomically(target, "a much longer new package");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "File too large (os error 27)");
  EXPECT_EQ(read_test_file(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace lumora::testing
