// Look-up and decompression of the embedded front end, on its largest file.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "shell/assets.h"

namespace {

using lumora::shell::EmbeddedFile;

// Picks the embedded file whose content is longest, so both benchmarks run on the same path; the
// comparison key is the size of the stored content.
const EmbeddedFile& largest_file() {
  const auto files = lumora::shell::embedded_files();
  return *std::ranges::max_element(files, {}, [](const EmbeddedFile& f) { return f.content.size(); });
}

void BM_FindAsset(benchmark::State& state) {
  const std::string path(largest_file().path);
  for (auto _ : state) benchmark::DoNotOptimize(lumora::shell::find_asset(path));
  state.SetLabel(path);
}
BENCHMARK(BM_FindAsset);

void BM_FetchLargestAsset(benchmark::State& state) {
  const std::string path(largest_file().path);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto file = lumora::shell::fetch_asset(path);
    // Kept from the last iteration and used after the loop, so throughput is counted in fetched
    // bytes, not stored ones.
    bytes = file->size();
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  // Shows the stored size beside the fetched size, e.g. "x, 1000 -> 4000 bytes" for a file that
  // grew fourfold.
  state.SetLabel(path + ", " + std::to_string(largest_file().content.size()) + " -> " + std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_FetchLargestAsset);

}  // namespace

BENCHMARK_MAIN();
