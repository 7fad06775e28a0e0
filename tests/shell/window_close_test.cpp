// Closing the window keeps what the author typed: the close waits for the page to save,
// within a bound, and the process still ends with status 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "shell/stored_rows.h"
#include "shell/xvfb.h"
#include "support/test_env.h"
#include "util/json.h"

namespace lumora::testing {
namespace {

bool logged(const ProbeRun& run, std::string_view text) {
  return std::ranges::any_of(run.lines, [&](const std::string& l) { return l.ends_with(text); });
}

std::size_t count_logged(const ProbeRun& run, std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(run.lines, [&](const std::string& l) { return l.ends_with(text); }));
}

const std::vector<std::pair<std::string, std::string>> kShellDebug = {{"SPDLOG_LEVEL", "shell=debug"}, {"NO_COLOR", "1"}};

// Three runs on one data folder: each types its words at the end of the callout's text and
// sends the window manager's close right after the last key, far sooner than the page's
// autosave (700 ms) would store them.
TEST(WindowClose, WordsTypedJustBeforeTheCloseAreStored) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  const auto db = home.path() / "data/com.brindlecove.lumorastudio/metadata.db";
  std::string expected;
  for (const std::string words : {"Mind the gap", " between trains", " at every stop"}) {
    SCOPED_TRACE(words);
    expected += words;
    const auto words_script = home.path() / "words.js";
    std::ofstream(words_script) << "window.__lumoraWords = " << json(words).dump() << ";\n";
    auto overrides = kShellDebug;
    overrides.emplace_back("DISPLAY", x.display());
    const ProbeRun run = run_program({LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js", words_script.string(),
                                      LUMORA_SHELL_TEST_DIR "/drive_course_edit.js", LUMORA_SHELL_TEST_DIR "/drive_close.js"},
                                     home.path(), overrides, false, std::chrono::seconds(120));
    ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(std::ranges::any_of(run.lines, [](const std::string& l) { return l.starts_with("{\"driverFailed\""); }))
        << ::testing::PrintToString(run.lines);
    EXPECT_TRUE(logged(run, "[shell] [debug] the page saved what was pending")) << ::testing::PrintToString(run.lines);
    const auto props = rows(db, "SELECT props FROM blocks");
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(json::parse(props[0][0]), json({{"type", "info"}, {"body", expected}}));
  }
}

// The page's part of the close, played by a script that replaces the front end's answer.
TEST(WindowClose, APageThatCannotAnswerDoesNotHoldTheWindow) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  struct Case {
    const char* name;
    const char* answer;  // what window.lumoraSavePending becomes, as JavaScript
    const char* closes;  // JavaScript that asks to close, with `close()` available
    std::vector<std::string> logs;
  };
  const Case cases[] = {
      {"saved", "() => Promise.resolve(true)", "close()", {"[shell] [debug] the page saved what was pending"}},
      {"something left unsaved", "() => Promise.resolve(false)", "close()",
       {"[shell] [warning] the page answered that something is still unsaved; the window closes anyway"}},
      {"never answers", "() => new Promise(() => {})", "close()",
       {"[shell] [warning] the page did not answer within 5000 ms whether it saved; the window closes anyway"}},
      {"no such function", "undefined", "close()",
       {"[shell] [warning] the page has no lumoraSavePending; the window closes without saving"}},
      {"a script error", "() => { throw new Error('the disk is full'); }", "close()",
       {"[shell] [warning] the page could not be asked to save before the window closed: Error: the disk is full"}},
      // The second request while the page saves neither waits again nor closes early: the
      // answer, a second later, still comes.
      {"asked twice", "() => new Promise((resolve) => setTimeout(() => resolve(true), 1500))",
       "close(); setTimeout(close, 300)",
       {"[shell] [debug] the window is already closing once the page has saved",
        "[shell] [debug] the page saved what was pending"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir home;
    const auto script = home.path() / "close.js";
    std::ofstream(script) << "(async () => {\n"
                          << "  while (typeof window.lumoraSavePending !== 'function') await new Promise((r) => setTimeout(r, 20));\n"
                          << "  window.lumoraSavePending = " << c.answer << ";\n"
                          << "  const close = () => window.__LUMORA__.core.invoke('plugin:window|close', {});\n"
                          << "  " << c.closes << ";\n"
                          << "})();\n";
    const ProbeRun run = run_shell_probe(x.display(), home.path(), script, std::chrono::seconds(60), kShellDebug);
    ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
    EXPECT_EQ(run.exit_status, 0);
    for (const auto& line : c.logs) EXPECT_TRUE(logged(run, line)) << line << "\n" << ::testing::PrintToString(run.lines);
    EXPECT_EQ(count_logged(run, "[shell] [debug] the window closes once the page has saved what is pending"), 1u)
        << ::testing::PrintToString(run.lines);
  }
}

}  // namespace
}  // namespace lumora::testing
