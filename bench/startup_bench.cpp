// Time from process start to the window shown with its start page loaded (the page's load
// event), on a private Xvfb server, for the real shell with a fresh data folder each run.

#include <benchmark/benchmark.h>

#ifdef LUMORA_HAVE_SHELL_PROBE
#include <optional>

#include "shell/xvfb.h"
#include "support/test_env.h"

namespace {

// Argument 0: a first start (folders and database created); 1: a start on an existing
// data folder.
void BM_StartToPageLoaded(benchmark::State& state) {
  static const lumora::testing::XvfbServer x;
  if (!x.running()) {
    state.SkipWithError(x.error().c_str());
    return;
  }
  const bool reuse_home = state.range(0) == 1;
  std::optional<lumora::testing::TempDir> kept;
  if (reuse_home) kept.emplace();
  for (auto _ : state) {
    std::optional<lumora::testing::TempDir> fresh;
    if (!reuse_home) fresh.emplace();
    const lumora::testing::TempDir& home = reuse_home ? *kept : *fresh;
    const auto run = lumora::testing::run_shell_probe(x.display(), home.path(),
                                                      LUMORA_SHELL_TEST_DIR "/report_loaded.js", std::chrono::seconds(60));
    if (run.timed_out || run.exit_status != 0 || run.lines != std::vector<std::string>{"loaded"}) {
      state.SkipWithError("the probe did not report a loaded page and exit with status 0");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(run.until_first_line).count());
  }
}
BENCHMARK(BM_StartToPageLoaded)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
#endif

BENCHMARK_MAIN();
