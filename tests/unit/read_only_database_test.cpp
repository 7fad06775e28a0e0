/*
 * Tests how the database layer handles SQLite's read-only failures: recognising them from error
 * text, the pool dropping a connection that answered read-only, writes resuming once the file is
 * writable again without reopening the pool, and a start-up error that names the file or folder at
 * fault. The permission tests run their body as an ordinary user through run_unprivileged, since
 * permission bits do not stop a privileged user, and skip when that is not possible.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "app/folders.h"
#include "app/init_app_state.h"
#include "db/schema.h"
#include "support/test_env.h"
#include "support/unprivileged.h"

namespace lumora::db {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// SQLite's primary result code 8 is SQLITE_READONLY.
constexpr std::string_view kReadOnly = "error returned from database: (code: 8) attempt to write a readonly database";

TEST(ReadOnlyErrors, AreToldByTheirPrimaryCode) {
  // Extended codes count when their low byte is 8: 1544 is 6*256+8 and 264 is 256+8, while 787 is
  // 3*256+19; text cut off before the code closes, or with no code at all, is not read-only.
  const std::vector<std::pair<std::string, bool>> cases = {
      {std::string(kReadOnly), true},
      {"error returned from database: (code: 1544) attempt to write a readonly database", true},
      {"error returned from database: (code: 264) attempt to write a readonly database", true},
      {"error returned from database: (code: 787) FOREIGN KEY constraint failed", false},
      {"error returned from database: (code: 5) database is locked", false},
      {"error returned from database: (code: 8", false},
      {"attempt to write a readonly database", false},
  };
  for (const auto& [text, read_only] : cases) EXPECT_EQ(is_read_only_error(text), read_only) << text;
}

TEST(Pool, AConnectionThatAnsweredReadOnlyIsNotHandedOutAgain) {
  testing::TempDir dir;
  PoolSettings settings;
  // With one connection allowed, the second acquire below either reuses the refused connection or
  // must replace it.
  settings.max_connections = 1;
  auto pool = Pool::open({dir.path() / "x.db"}, settings);
  ASSERT_TRUE(pool) << pool.error();
  {
    auto c = (*pool)->acquire();
    ASSERT_TRUE(c);
    ASSERT_TRUE((*c)->execute("CREATE TABLE t (v INTEGER)"));
    // The connection stays unable to write, as one opened while the file was read-only does.
    ASSERT_TRUE((*c)->execute("PRAGMA query_only = 1"));
    auto refused = (*c)->prepare("INSERT INTO t VALUES (1)");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->run().error(), kReadOnly);
  }
  // The first connection went back to the pool at the closing brace; the pool must not hand it out
  // again.
  auto c = (*pool)->acquire();
  ASSERT_TRUE(c);
  EXPECT_TRUE((*c)->execute("INSERT INTO t VALUES (2)")) << "the read-only connection came back";
}

// Takes `at_once` connections together and writes one row on each: "{written} of {at_once}
// written", and the first error.
std::string write_at_once(Pool& pool, int at_once) {
  // Holding every connection until return forces each acquire to take a distinct one instead of
  // reusing the last.
  std::vector<PooledConnection> held;
  int written = 0;
  std::string first_error;
  const auto note = [&](const std::string& error) {
    // Only the first error is kept, prefixed with "; " so it joins the count, as in "3 of 5
    // written; <error>".
    if (first_error.empty()) first_error = "; " + error;
  };
  for (int i = 0; i < at_once; ++i) {
    auto c = pool.acquire();
    if (!c) {
      note(c.error());
      continue;
    }
    if (auto done = (*c)->execute("INSERT INTO t VALUES (1)"); done) {
      ++written;
    } else {
      note(done.error());
    }
    // Connections whose write failed are held too, so they still take up a place in the round.
    held.push_back(std::move(*c));
  }
  return std::to_string(written) + " of " + std::to_string(at_once) + " written" + first_error;
}

// Lists each of -wal and -shm that exists without the owner's write bit; a missing file counts as
// writable.
std::string companion_modes(const fs::path& file) {
  std::string text;
  for (const char* suffix : {"-wal", "-shm"}) {
    struct stat info {};
    fs::path path = file;
    path += suffix;
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0) text += std::string(" ") + suffix;
  }
  return text.empty() ? "writable" : "read-only:" + text;
}

TEST(ReadOnlySpell, WritesWorkAgainOnceTheFileIsWritableWithoutARestart) {
  struct Case {
    std::string label;
    std::chrono::milliseconds idle_timeout;
    std::string during;  // the writes while the file is read-only
  };
  // Connections opened before the spell still write (their file stays open for writing);
  // a connection opened during it is refused rather than opened for reading only.
  const std::vector<Case> cases = {
      {"connections kept idle", 600'000ms, "3 of 5 written; " + std::string(kReadOnly)},
      {"every connection closed at once", 0ms, "0 of 5 written; " + std::string(kReadOnly)},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    // The lambda's return value becomes run.text; run.ran is false when no ordinary user could be
    // used.
    const auto run = testing::run_unprivileged(dir.path(), [&] {
      const fs::path file = dir.path() / "metadata.db";
      PoolSettings settings;
      // With 600000 ms the three connections from "before" stay idle in the pool, so during the
      // spell three of the five acquires reuse them and write, and the two new ones are refused;
      // with 0 ms all five are new and none writes.
      settings.idle_timeout = c.idle_timeout;
      std::string report;
      {
        auto pool = Pool::open({file}, settings);
        if (!pool) return "open: " + pool.error();
        if (auto made = (*pool)->acquire().value()->execute("CREATE TABLE t (v INTEGER)"); !made) return made.error();
        report += "before: " + write_at_once(**pool, 3) + "\n";
        ::chmod(file.c_str(), 0444);
        report += "during: " + write_at_once(**pool, 5) + "\n";
        ::chmod(file.c_str(), 0644);
        report += "after: " + write_at_once(**pool, 10) + "\n";
        int one_by_one = 0;
        // Twenty-five single rounds would fail if any refused connection had been kept in the
        // pool.
        for (int i = 0; i < 25; ++i) one_by_one += write_at_once(**pool, 1) == "1 of 1 written";
        report += "one by one: " + std::to_string(one_by_one) + " of 25 written\n";
        // The spell must not have left -wal or -shm without the write bit.
        report += "-wal and -shm: " + companion_modes(file) + "\n";
      }
      // A new pool after the first one closed must still open and write.
      auto next_start = Pool::open({file}, settings);
      report += "next start: " + (next_start ? write_at_once(**next_start, 1) : next_start.error());
      return report;
    });
    if (!run.ran) GTEST_SKIP() << "needs an ordinary user to make file permissions apply: " << run.text;
    EXPECT_EQ(run.text, "before: 3 of 3 written\nduring: " + c.during +
                            "\nafter: 10 of 10 written\none by one: 25 of 25 written\n-wal and -shm: writable\n"
                            "next start: 1 of 1 written")
        << c.label;
  }
}

TEST(ReadOnlySpell, AStartThatCannotWriteNamesTheFileAtFault) {
  struct Case {
    std::string name;  // in the data folder; "" for the folder itself
    mode_t mode;
    std::string error;  // "{data}" stands for the data folder
  };
  const std::string advice =
      " cannot be written by this user, so no change could be saved. Make it writable for this user, then start "
      "Lumora Studio again.";
  // When the folder itself is read-only, the error carries extended code 1544 rather than 8, and
  // the text names the folder instead of a file.
  const std::vector<Case> cases = {
      {"metadata.db", 0444, std::string(kReadOnly) + ". The file {data}/metadata.db" + advice},
      {"metadata.db-wal", 0444, std::string(kReadOnly) + ". The file {data}/metadata.db-wal" + advice},
      {"metadata.db-shm", 0444, std::string(kReadOnly) + ". The file {data}/metadata.db-shm" + advice},
      {"", 0555,
       "error returned from database: (code: 1544) attempt to write a readonly database. The folder {data} that "
       "holds the database" +
           advice},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const auto run = testing::run_unprivileged(dir.path(), [&]() -> std::string {
      testing::use_folders_under(dir.path(), true);
      const fs::path data = resolve_data_dir().value();
      // The first start ends without closing the database when the -wal and -shm files
      // must stay, as after a crash; otherwise it closes it and they go.
      const bool keep_companions = !c.name.empty();
      // The first start runs in a forked child that ends with _exit, which skips destructors, so
      // unless reset() runs the database is left unclosed with its -wal and -shm in place.
      if (const pid_t first = fork(); first == 0) {
        auto state = try_init_app_state();
        if (!state) _exit(1);
        if (!keep_companions) state->reset();  // closes the database, and the -wal and -shm go with it
        _exit(0);
      } else {
        int status = 0;
        waitpid(first, &status, 0);
        // A child killed by a signal or exiting non-zero means the setup, not the case, failed.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the first start failed";
      }
      // An empty name means the data folder itself gets the mode.
      const fs::path target = c.name.empty() ? data : data / c.name;
      if (::chmod(target.c_str(), c.mode) != 0) return "cannot change " + target.string();
      auto state = try_init_app_state();
      ::chmod(target.c_str(), c.name.empty() ? 0755 : 0644);
      // "started" in place of an error fails every case, since each expects a refusal.
      if (state) return "started";
      std::string error = state.error();
      // Each occurrence of the temporary data path becomes "{data}" so the expected texts do not
      // depend on where the folder was made.
      for (auto at = error.find(data.string()); at != std::string::npos; at = error.find(data.string()))
        error.replace(at, data.string().size(), "{data}");
      return error;
    });
    if (!run.ran) GTEST_SKIP() << "needs an ordinary user to make file permissions apply: " << run.text;
    EXPECT_EQ(run.text, c.error) << (c.name.empty() ? "the folder" : c.name);
  }
}

}  // namespace
}  // namespace lumora::db
