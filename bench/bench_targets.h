#pragma once
// The targets of one benchmark program. A benchmark states each figure it measured with the
// target it must meet; after the run every figure is printed beside its target, and the
// program exits non-zero when one is missed (or a benchmark failed), so a run of the
// benchmarks fails by itself.
//
// Usage: in main, `return lumora::bench::run_and_check(argc, argv);` or, with a reporter,
// `benchmark::RunSpecifiedBenchmarks(&reporter); return lumora::bench::report_targets();`.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace lumora::bench {

struct Target {
  std::string figure;  // what was measured, with its unit
  double value = 0;
  double limit = 0;
  bool at_least = true;  // the value must be >= limit; otherwise <= limit
  std::string note;      // the figures it came from
  bool met() const { return at_least ? value >= limit : value <= limit; }
};

inline std::vector<Target>& targets() {
  static std::vector<Target> all;
  return all;
}

inline int& failures() {
  static int count = 0;
  return count;
}

// States a figure; a later statement of the same figure replaces it, so only the library's
// final run of a benchmark counts, not the runs that find its iteration count.
inline void expect(Target target) {
  for (auto& known : targets()) {
    if (known.figure == target.figure) {
      known = std::move(target);
      return;
    }
  }
  targets().push_back(std::move(target));
}
// The figure must be at least `limit`.
inline void expect_at_least(std::string figure, double value, double limit, std::string note = {}) {
  expect({std::move(figure), value, limit, true, std::move(note)});
}
// The figure must be at most `limit`.
inline void expect_at_most(std::string figure, double value, double limit, std::string note = {}) {
  expect({std::move(figure), value, limit, false, std::move(note)});
}
// Ends a benchmark that could not measure: the program fails.
inline void fail(benchmark::State& state, const std::string& why) {
  ++failures();
  state.SkipWithError(why.c_str());
}

// Prints every figure beside its target; the exit status of the program.
inline int report_targets() {
  int missed = failures();
  if (!targets().empty()) std::printf("\n%-64s %12s %14s\n", "figure", "measured", "target");
  for (const auto& t : targets()) {
    std::printf("%-64s %12.3f %3s %10.3f  %-6s %s\n", t.figure.c_str(), t.value, t.at_least ? ">=" : "<=", t.limit,
                t.met() ? "met" : "MISSED", t.note.c_str());
    if (!t.met()) ++missed;
  }
  if (failures() != 0) std::printf("%d benchmark(s) could not measure\n", failures());
  return missed == 0 ? 0 : 1;
}

inline int run_and_check(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return report_targets();
}

}  // namespace lumora::bench
