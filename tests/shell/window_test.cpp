// The real shell under Xvfb: the start page from the embedded table under the policy, the
// command channel, the grant, and the process ending with the window.

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <fstream>

#include <fmt/format.h>
#include <webkit2/webkit2.h>

#include "shell/config.h"
#include "shell/driver_report.h"
#include "shell/xvfb.h"
#include "support/test_env.h"
#include "util/json.h"

namespace lumora::testing {
namespace {

TEST(Window, ServesThePageAndTheCommandChannel) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;

  // The shell's debug lines go to stdout beside the script's report.
  const ProbeRun run = run_shell_probe(x.display(), home.path(), LUMORA_SHELL_TEST_DIR "/drive_window.js",
                                       std::chrono::seconds(90), {{"SPDLOG_LEVEL", "shell=debug"}, {"NO_COLOR", "1"}});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0) << "closing the window ends the process with status 0";
  json report;
  ASSERT_TRUE(read_driver_report(run, report));
  const auto logged = [&](std::string_view text) {
    return std::ranges::any_of(run.lines, [&](const std::string& l) { return l.ends_with(text); });
  };

  // The page came from the embedded table under the policy; inline script ran.
  EXPECT_EQ(report["page"], "lumora://localhost/index.html");
  EXPECT_EQ(report["inlineScriptRan"], true);
  EXPECT_EQ(report["servedPolicy"], shell::content_security_policy());
  EXPECT_EQ(report["servedType"], "text/html");
  EXPECT_TRUE(report["foreignFetch"].contains("err")) << report["foreignFetch"];
  EXPECT_EQ(report["violations"], json::array({"connect-src https://example.com/data.json"}));

  // The front end's own script ran and showed its answers as text.
  EXPECT_EQ(report["shownSystem"].front(), "1.0.0");
  EXPECT_EQ(report["shownSystem"][1], "linux");
  EXPECT_NE(report["shownProjectsStatus"], "Loading courses…");

  // Program commands through the real channel and dispatcher.
  const json& info = report["systemInfo"]["ok"];
  EXPECT_EQ(info["platform"], "linux");
  EXPECT_EQ(info["webview_version"], fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(),
                                                 webkit_get_micro_version()));
  EXPECT_TRUE(std::filesystem::exists(home.path() / "data/com.brindlecove.lumorastudio/metadata.db"));
  EXPECT_EQ(report["unknown"]["err"], "Command no_such_command not found");
  EXPECT_EQ(report["rawBody"]["err"],
            "invalid args `projectId` for command `open_project`: command open_project expected a value for key "
            "projectId but the IPC call used a bytes payload");

  // The grant, and what the platform lacks.
  EXPECT_EQ(report["sql"]["err"], "Command plugin:sql|execute not allowed by ACL");
  EXPECT_EQ(report["confirm"]["err"], "Command plugin:dialog|confirm not allowed by ACL");
  EXPECT_EQ(report["unsupported"]["err"], "plugin:tray|new is not supported on this platform");
  EXPECT_EQ(report["setTitle"]["ok"], nullptr);
  EXPECT_EQ(report["title"]["ok"], "Lumora Studio \u2014 test");
  EXPECT_EQ(report["blobEmpty"]["ok"], (json{{"status", 200}, {"answer", "Lumora Studio \u2014 test"}}));
  EXPECT_EQ(report["blobArgs"]["ok"], "Named from a Blob");
  EXPECT_EQ(report["blobRequest"]["ok"], "Named from a Blob");
  EXPECT_EQ(report["blobXhr"]["err"],
            "TypeError: the command channel takes text or bytes: read a Blob with its arrayBuffer() first");
  EXPECT_EQ(report["innerSize"]["ok"], (json{{"height", 900}, {"width", 1440}}));
  // Centred on the 1920 x 1080 screen (Xvfb runs no window manager, so no frame).
  EXPECT_EQ(report["innerPosition"]["ok"], (json{{"x", (1920 - 1440) / 2}, {"y", (1080 - 900) / 2}}));
  EXPECT_EQ(report["resizable"]["ok"], true);
  EXPECT_EQ(report["resizedLarger"], (json{{"height", 800}, {"width", 1200}}));
  EXPECT_EQ(report["resizedBelowMinimum"], (json{{"height", 680}, {"width", 1024}}));

  // The web view stays on the application's own origin.
  EXPECT_EQ(report["opaqueFrame"], "\"Command get_system_info not allowed by ACL\"");
  EXPECT_EQ(report["opaqueFrameBlob"], "\"Command get_system_info not allowed by ACL\"");
  EXPECT_EQ(report["newWindow"], "refused");
  EXPECT_EQ(report["pageAfterNavigation"], "lumora://localhost/index.html");
  EXPECT_TRUE(logged("[shell] [debug] refused navigation to https://example.com/elsewhere"));
  EXPECT_TRUE(logged("[shell] [debug] refused get_system_info from null"));
}

TEST(Window, StartFailuresAreFatal) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  struct Case {
    const char* name;
    bool with_display;
    bool data_folder_is_a_file;
    std::string message;
  };
  const Case cases[] = {
      {"no display", false, false, "Error while running Lumora Studio: cannot open the display"},
      {"data folder is a file", true, true, "Failed to initialise application state: File exists (os error 17)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir home;
    if (c.data_folder_is_a_file) {
      std::filesystem::create_directories(home.path() / "data");
      std::ofstream(home.path() / "data/com.brindlecove.lumorastudio") << "not a folder";
    }
    const ProbeRun run = run_program({LUMORA_STUDIO_PATH}, home.path(),
                                     {{"DISPLAY", c.with_display ? x.display() : std::string()}}, true,
                                     std::chrono::seconds(60));
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, SIGABRT);
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), c.message), run.lines.end())
        << ::testing::PrintToString(run.lines);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "data/com.brindlecove.lumorastudio/metadata.db"));
  }
}

// A watcher acts while the program runs: this one waits for the file the watcher writes on
// its first line, so a watcher only called at the end would leave it waiting until the limit.
TEST(ProbeRunWatcher, SeesEachLineWhileTheProgramRuns) {
  const TempDir home;
  const std::string script = "echo first; while [ ! -e \"$HOME/seen\" ]; do sleep 0.05; done; printf 'second\\nunfinished'";
  std::vector<std::string> seen;
  bool running_when_seen = true;
  const ProbeRun run = run_program({"/bin/sh", "-c", script}, home.path(), {}, false, std::chrono::seconds(20),
                                   [&](const std::string& line, pid_t pid) {
                                     seen.push_back(line);
                                     running_when_seen = running_when_seen && ::kill(pid, 0) == 0;
                                     std::ofstream(home.path() / "seen") << line;
                                   });
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"})) << "only whole lines, each once";
  EXPECT_EQ(run.lines, seen);
  EXPECT_TRUE(running_when_seen);
}

}  // namespace
}  // namespace lumora::testing
