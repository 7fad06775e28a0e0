// The dispatcher's round trip for a small command, and decoding `bytes` arguments.
// Reports MB/s and the peak extra memory of decoding relative to the decoded size.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <future>
#include <random>

#include "commands/call_args.h"
#include "commands/dispatch.h"
#include "support/test_env.h"

namespace {

using namespace lumora;

void BM_DispatchRoundTrip(benchmark::State& state) {
  testing::TestApp app;
  const CommandEnv env = app.env();
  for (auto _ : state) {
    std::promise<Answer> done;
    dispatch_command(env, "open_project", CallBody::json("{}"), [&](Answer a) { done.set_value(std::move(a)); });
    benchmark::DoNotOptimize(done.get_future().get());
  }
}
BENCHMARK(BM_DispatchRoundTrip)->UseRealTime();

std::string byte_array_text(std::size_t size) {
  std::mt19937 random(7);
  std::string text = "{\"bytes\":[";
  text.reserve(size * 4 + 16);
  for (std::size_t i = 0; i < size; ++i) {
    if (i != 0) text += ',';
    text += std::to_string(random() % 256);
  }
  return text + "]}";
}

std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_DecodeBytes(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0)) << 20;
  const CallBody body = CallBody::json(byte_array_text(size));
  double peak_ratio = 0;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    const CallArgs args("import_media", body);
    auto bytes = args.bytes("bytes");
    const std::size_t after = heap_in_use();
    if (!bytes || bytes->size() != size) state.SkipWithError("decode failed");
    peak_ratio = std::max(peak_ratio, static_cast<double>(after - before) / static_cast<double>(size));
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  // Memory held at the end of decoding (the buffer and the scan), per decoded byte.
  state.counters["extra_mem_per_byte"] = peak_ratio;
}
BENCHMARK(BM_DecodeBytes)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
