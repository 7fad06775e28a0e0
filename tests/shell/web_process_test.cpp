// The window outlives its web process: killed, it is started again with the start page,
// and the author can go on working; one that keeps ending is not started again and again.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <fmt/format.h>

#include "shell/stored_rows.h"
#include "shell/driver_report.h"
#include "shell/xvfb.h"
#include "support/test_env.h"
#include "util/json.h"

namespace lumora::testing {
namespace {

constexpr std::string_view kReloaded = "lumora://localhost/index.html#web-process-ended";

std::size_t count_logged(const ProbeRun& run, std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(run.lines, [&](const std::string& l) { return l.ends_with(text); }));
}

ProbeRun run_frontend_probe(const XvfbServer& x, const TempDir& home, std::vector<std::string> scripts) {
  std::vector<std::string> argv = {LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js"};
  argv.insert(argv.end(), scripts.begin(), scripts.end());
  return run_program(argv, home.path(), {{"DISPLAY", x.display()}, {"SPDLOG_LEVEL", "shell=debug"}, {"NO_COLOR", "1"}},
                     false, std::chrono::seconds(120));
}

TEST(WebProcess, TheWindowComesBackAfterItsWebProcessIsKilled) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  const ProbeRun run = run_frontend_probe(x, home, {LUMORA_SHELL_TEST_DIR "/drive_course_edit.js", LUMORA_SHELL_TEST_DIR "/drive_recovery.js"});
  ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
  EXPECT_EQ(run.exit_status, 0);
  json report;
  ASSERT_TRUE(read_driver_report(run, report));

  EXPECT_EQ(count_logged(run, "[shell] [error] the web process ended: it crashed"), 1u) << ::testing::PrintToString(run.lines);
  EXPECT_EQ(count_logged(run, fmt::format("[shell] [info] loading {} again", kReloaded)), 1u);
  // The start page came again, with the fragment unless the front end has taken it away.
  const std::string location = report["location"];
  EXPECT_TRUE(location == kReloaded || location == "lumora://localhost/index.html") << location;
  // The page said what happened, and offered back the words typed before the crash, which
  // had not been stored.
  EXPECT_EQ(report["notice"], "The window stopped unexpectedly and was started again. Everything that was saved is safe. "
                              "Changes that were not saved yet were kept and are offered back. Dismiss");
  EXPECT_TRUE(report["offer"].get<std::string>().starts_with("Changes you made to this block")) << report["offer"];
  EXPECT_EQ(report["storedBeforeRestore"], "");
  EXPECT_EQ(report["offerGone"], true);

  // Taken back, and the author went on working: all of it was stored.
  EXPECT_EQ(report["shownText"], "Typed before the crash and after");
  const auto props = rows(home.path() / "data/com.brindlecove.lumorastudio/metadata.db", "SELECT props FROM blocks");
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(json::parse(props[0][0])["body"], "Typed before the crash and after");
  EXPECT_EQ(report["faults"], json::array());
}

// Four ends in quick succession: three reloads, then none, and a message that says so; once
// it is read the window closes at once, there being no page to ask, and the process ends
// with status 0.
TEST(WebProcess, AProcessThatKeepsEndingIsNotStartedAgainAndAgain) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  const auto script = home.path() / "crash_loop.js";
  std::ofstream(script) << R"((async () => {
  if (location.hash !== "") return;  // the pages loaded again
  const { input, until, $ } = window.__lumoraDrive;
  await until("the start screen", () => $("#projects-status").textContent !== "Loading courses…");
  const kill = { type: "kill-web-process" };
  window.__lumoraDrive.post("messages:ok");
  await input([kill, kill, kill, kill]);
})();
)";
  const ProbeRun run = run_frontend_probe(x, home, {script.string()});
  ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(count_logged(run, "[shell] [error] the web process ended: it crashed"), 4u) << ::testing::PrintToString(run.lines);
  EXPECT_EQ(count_logged(run, fmt::format("[shell] [info] loading {} again", kReloaded)), 3u);
  EXPECT_EQ(count_logged(run, "[shell] [error] the web process ended more than 3 times within 60 s; the page is not loaded again"), 1u);
  EXPECT_EQ(count_logged(run, "message shown: The window's content stopped several times in a row, so it is not started again. "
                              "Everything that was saved is safe. Lumora Studio closes now; start it again to go on working."), 1u)
      << ::testing::PrintToString(run.lines);
  EXPECT_EQ(count_logged(run, "the page did not answer within 5000 ms whether it saved; the window closes anyway"), 0u)
      << ::testing::PrintToString(run.lines);
}

}  // namespace
}  // namespace lumora::testing
