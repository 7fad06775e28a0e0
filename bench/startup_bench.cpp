// Time from process start to the window shown with its start page loaded (the page's load
// event), on a private Xvfb server, for the real shell, against a bare web view loading a
// tiny page (bare-webview) started the same way in the same run. Each round starts both,
// one after the other, so both meet the same load on the machine; the fastest round counts.

#include <benchmark/benchmark.h>

#include "bench_targets.h"

#if defined(LUMORA_HAVE_SHELL_PROBE) && defined(LUMORA_BARE_WEBVIEW_PATH)
#include <algorithm>
#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "shell/xvfb.h"
#include "support/test_env.h"

namespace {

// The shell may take at most this many times the bare web view's start.
constexpr double kTargetRatio = 1.2;

using Seconds = std::chrono::duration<double>;

std::optional<double> bare_start(const std::string& display) {
  const lumora::testing::TempDir home;
  const auto run = lumora::testing::run_program({LUMORA_BARE_WEBVIEW_PATH}, home.path(),
                                                {{"DISPLAY", display}, {"DBUS_SESSION_BUS_ADDRESS", lumora::testing::kNoSessionBus}},
                                                false, std::chrono::seconds(60));
  if (run.timed_out || run.exit_status != 0 || run.lines != std::vector<std::string>{"loaded"}) return std::nullopt;
  return Seconds(run.until_first_line).count();
}

std::optional<double> shell_start(const std::string& display, const std::filesystem::path& home) {
  const auto run = lumora::testing::run_shell_probe(display, home, LUMORA_SHELL_TEST_DIR "/report_loaded.js", std::chrono::seconds(60));
  if (run.timed_out || run.exit_status != 0 || run.lines != std::vector<std::string>{"loaded"}) return std::nullopt;
  return Seconds(run.until_first_line).count();
}

// Argument 0: a first start (folders and database created); 1: a start on an existing
// data folder.
void BM_StartToPageLoaded(benchmark::State& state) {
  static const lumora::testing::XvfbServer x;
  if (!x.running()) return lumora::bench::fail(state, x.error());
  const bool reuse_home = state.range(0) == 1;
  std::optional<lumora::testing::TempDir> kept;
  if (reuse_home) kept.emplace();
  double fastest_shell = 1e9;
  double fastest_bare = 1e9;
  for (auto _ : state) {
    std::optional<lumora::testing::TempDir> fresh;
    if (!reuse_home) fresh.emplace();
    const auto shell = shell_start(x.display(), reuse_home ? kept->path() : fresh->path());
    const auto bare = bare_start(x.display());
    if (!shell || !bare) return lumora::bench::fail(state, "a program did not report a loaded page and exit with status 0");
    fastest_shell = std::min(fastest_shell, *shell);
    fastest_bare = std::min(fastest_bare, *bare);
    state.SetIterationTime(*shell);
  }
  lumora::bench::expect_at_most(
      fmt::format("start-up to the page loaded, {} data folder, x bare web view", reuse_home ? "an existing" : "a new"),
      fastest_shell / fastest_bare, kTargetRatio,
      fmt::format("fastest of {}: shell {:.0f} ms, bare web view {:.0f} ms", state.iterations(), fastest_shell * 1000,
                  fastest_bare * 1000));
}
BENCHMARK(BM_StartToPageLoaded)->Arg(0)->Arg(1)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
#endif

int main(int argc, char** argv) { return lumora::bench::run_and_check(argc, argv); }
