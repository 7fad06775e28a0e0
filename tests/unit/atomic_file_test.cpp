/*
 * Checks write_file_atomically. It should replace content while keeping the file's mode and leave
 * no temporary beside the target. A write that fails part-way must keep the old content. A folder
 * at the target must fail and stay as it is. A symlink at the target is replaced, not written
 * through, and with refuse_links_in_folder a symlinked parent folder is refused. entries_in counts
 * a folder's entries to catch leftover temporaries.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "support/test_env.h"
#include "util/atomic_file.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::read_test_file;
using testing::TempDir;
using testing::write_test_file;

std::size_t entries_in(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesContentAndKeepsPermissions) {
  TempDir dir;
  const fs::path target = dir.path() / "a.tessel5p";
  ASSERT_TRUE(write_file_atomically(target, "first"));
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  // The explicit length keeps the trailing NUL, so the check shows content is not cut at a zero
  // byte.
  ASSERT_TRUE(write_file_atomically(target, std::string("second\0", 7)));
  EXPECT_EQ(read_test_file(target), std::string("second\0", 7));
  // The 0600 mode set before the second write must survive the replacement.
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // A single entry means no temporary file was left behind.
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  TempDir dir;
  const fs::path target = dir.path() / "a.tessel5p";
  write_test_file(target, "old");

  // A write that fails part-way, as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGXFSZ is ignored just above, so going over the file-size limit makes the write fail with an
  // error instead of killing the test process.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // A 1024-byte soft limit under a 4096-byte payload makes the write fail part-way through.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The old limit is restored on the next line, before any assertion can return early, so the rest
  // of the process is not held to 1024 bytes.
  const Status written = write_file_atomically(target, std::string(4096, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "File too large (os error 27)");
  EXPECT_EQ(read_test_file(target), "old");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicFile, FolderAtTheTargetFailsAndStays) {
  TempDir dir;
  fs::create_directory(dir.path() / "taken");
  const Status written = write_file_atomically(dir.path() / "taken", "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Is a directory (os error 21)");
  // The folder must still be there and nothing may be created next to it.
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicFile, LinkAtTheTargetIsReplacedNotFollowed) {
  TempDir dir;
  write_test_file(dir.path() / "elsewhere", "keep");
  fs::create_directory(dir.path() / "out");
  // out/a.zip is a link to "elsewhere"; the checks below show the link itself was swapped for a
  // regular file while its target kept "keep".
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / "out" / "a.zip");
  ASSERT_TRUE(write_file_atomically(dir.path() / "out" / "a.zip", "new"));
  EXPECT_FALSE(fs::is_symlink(dir.path() / "out" / "a.zip"));
  EXPECT_EQ(read_test_file(dir.path() / "out" / "a.zip"), "new");
  EXPECT_EQ(read_test_file(dir.path() / "elsewhere"), "keep");
}

TEST(AtomicFile, RefusesALinkedFolderWhenAsked) {
  TempDir dir;
  fs::create_directories(dir.path() / "real");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "linked");
  const Status refused =
      write_file_atomically(dir.path() / "linked" / "a.zip", "x", AtomicWriteOptions{.refuse_links_in_folder = true});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Not a directory (os error 20)");
  EXPECT_EQ(entries_in(dir.path() / "real"), 0u);
  // Without the option the same path is accepted, and with the option a real folder is still
  // accepted.
  EXPECT_TRUE(write_file_atomically(dir.path() / "linked" / "a.zip", "x"));
  EXPECT_TRUE(write_file_atomically(dir.path() / "real" / "b.zip", "x", AtomicWriteOptions{.refuse_links_in_folder = true}));
}

}  // namespace
}  // namespace lumora
