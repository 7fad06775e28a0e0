/*
 * Tests the clean-up of this program's leftovers at start-up. The first test checks the exact name
 * form of the temporaries that atomic writes create, by also checking the name that a live
 * PendingFile really has. The second test lays out files of chosen ages in the output, media,
 * snapshot and spool folders. It then runs try_init_app_state a second time on the same folders
 * and checks which entries are gone.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "app/init_app_state.h"
#include "app/stale_files.h"
#include "media/media_store.h"
#include "support/test_env.h"
#include "util/atomic_file.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A leading dot, a non-empty name, a dot, exactly sixteen lower-case hex digits, then `.tmp` with
// nothing after it.
TEST(TemporaryFileName, IsTheExactPatternOfAtomicWrites) {
  const std::pair<std::string_view, bool> names[] = {
      {".a.h5p.0123456789abcdef.tmp", true},
      {".x.0123456789abcdef.tmp", true},
      {"..0123456789abcdef.tmp", false},          // no name before the digits
      {".a.0123456789ABCDEF.tmp", false},         // capitals
      {".a.0123456789abcde.tmp", false},          // 15 digits
      {".a0123456789abcdef.tmp", false},          // no point before the digits
      {"a.0123456789abcdef.tmp", false},          // not hidden
      {".a.0123456789abcdef.tmp.bak", false},
      {"notes.tmp", false},
  };
  for (const auto& [name, matches] : names) EXPECT_EQ(is_temporary_file_name(name), matches) << name;

  // What an interrupted write leaves has this form.
  testing::TempDir dir;
  {
    // While the pending file lives, its temporary is on disk; at the end of the block it is
    // removed unwritten, as the empty folder afterwards shows.
    auto pending = PendingFile::create(dir.path() / "Course-20260101-000000.h5p");
    ASSERT_TRUE(pending);
    // The temporary is the only entry in a fresh folder, so the first entry listed is it.
    const auto entry = *fs::directory_iterator(dir.path());
    EXPECT_TRUE(is_temporary_file_name(entry.path().filename().string())) << entry.path();
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Start-up removes this program's own leftovers from the folders it writes, once they are old
// enough, and nothing else.
TEST(StaleFiles, StartUpRemovesOldTemporariesAndSpoolFilesOnly) {
  testing::TestApp app;
  const AppState& state = app.state();
  const fs::path snapshots = state.data_dir / "snapshots" / "p1";
  const std::string temp = ".a.0123456789abcdef.tmp";
  enum class Kind { file, folder, link };
  struct Entry {
    fs::path path;
    std::chrono::hours age;
    bool removed;
    Kind kind = Kind::file;
  };
  // Temporaries two hours old are removed and fresh ones stay; spool files named
  // up-<digits>-<digits> go at 25 hours but not at 2. The same names elsewhere, in other forms, or
  // as a folder or a link, remain.
  const Entry entries[] = {
      {state.output_dir / (".Course-20260101-000000.h5p.0123456789abcdef.tmp"), 2h, true},
      {media_dir(state.data_dir) / (".media-0123456789abcdef.fedcba9876543210.tmp"), 2h, true},
      {snapshots / (".20260101T000000.tessel5p.00000000000000ff.tmp"), 2h, true},
      {spool_dir(state.data_dir) / "up-1700000000000-4242", 25h, true},
      // Fresh: a write may still be going on.
      {state.output_dir / (".b.0123456789abcdef.tmp"), 0h, false},
      {spool_dir(state.data_dir) / "up-1700000000001-4242", 2h, false},
      // Foreign names, kinds and folders.
      {state.output_dir / "notes.tmp", 2h, false},
      {state.output_dir / "Course-20260101-000000.h5p", 2h, false},
      {state.output_dir / ".a.0123456789ABCDEF.tmp", 2h, false},
      {state.output_dir / ".dir.0123456789abcdef.tmp", 2h, false, Kind::folder},
      {state.output_dir / ".link.0123456789abcdef.tmp", 2h, false, Kind::link},
      {spool_dir(state.data_dir) / "up-x-4242", 25h, false},
      {spool_dir(state.data_dir) / "notes", 25h, false},
      {media_dir(state.data_dir) / "up-1700000000000-4242", 25h, false},
      {spool_dir(state.data_dir) / temp, 25h, false},
      {state.data_dir / temp, 2h, false},
      {state.projects_dir / temp, 2h, false},
      {state.data_dir / "snapshots" / temp, 2h, false},
  };
  const auto now = fs::file_time_type::clock::now();
  for (const auto& e : entries) {
    fs::create_directories(e.path.parent_path());
    if (e.kind == Kind::folder) fs::create_directory(e.path);
    if (e.kind == Kind::file) testing::write_test_file(e.path, "x");
    if (e.kind == Kind::link) fs::create_symlink(state.output_dir / "notes.tmp", e.path);
    // Each time is set one minute past its age so that it lies clearly beyond it. Links are
    // skipped because last_write_time follows them and would date the target instead.
    if (e.kind != Kind::link) fs::last_write_time(e.path, now - e.age - 1min);
  }
  // The link itself is old too; only its own time counts.
  const timespec old_link[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = ::time(nullptr) - 7200, .tv_nsec = 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (state.output_dir / ".link.0123456789abcdef.tmp").c_str(), old_link,
                        AT_SYMLINK_NOFOLLOW),
            0);

  // A second start on the same folders.
  auto restarted = try_init_app_state();
  ASSERT_TRUE(restarted) << restarted.error();
  for (const auto& e : entries) {
    std::error_code ignored;
    // symlink_status does not follow links, so a link counts as present on its own; the error code
    // keeps a missing path from throwing.
    EXPECT_EQ(!fs::exists(fs::symlink_status(e.path, ignored)), e.removed) << e.path;
  }
}

}  // namespace
}  // namespace lumora
