// Listing reads only each snapshot's header, so a folder of 50 large snapshots must list
// about as fast as a folder of 50 small ones.

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

#include "archive/snapshot_store.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 50;

// A folder of kFiles snapshots with a header and a body of `body_bytes`, made once per size.
const fs::path& snapshot_folder(std::size_t body_bytes) {
  static lumora::testing::TempDir dir;
  static std::map<std::size_t, fs::path> made;
  auto [found, inserted] = made.try_emplace(body_bytes, dir.path() / std::to_string(body_bytes));
  if (inserted) {
    fs::create_directories(found->second);
    std::string body(body_bytes, 'x');
    for (std::size_t i = 0; i < body.size(); i += 100) body[i] = '\n';
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream out(found->second / lumora::snapshot_file_name(1773479702 + i), std::ios::binary);
      out << "-----\ncreated: 2026-03-14T09:15:" << i << "Z\nnote: snapshot " << i << "\nsum: abc" << i << "\n\n";
      out.write(body.data(), static_cast<std::streamsize>(body.size()));
    }
  }
  return found->second;
}

void BM_ListSnapshots(benchmark::State& state) {
  const fs::path& folder = snapshot_folder(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto infos = lumora::list_snapshot_files(folder);
    if (!infos || infos->size() != kFiles) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(infos);
  }
}
BENCHMARK(BM_ListSnapshots)->Arg(1024)->Arg(5 * 1024 * 1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
