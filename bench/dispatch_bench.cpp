// The dispatcher's round trip for a small command, and decoding `bytes` arguments.
//
// BM_DecodeBytes reports the decoded MB/s of a `bytes` argument at 1, 8 and 64 MiB, from the
// call's body to the buffer, beside a baseline in the same run: one plain read pass over the
// same text. Target: at least 300 MB/s of decoded bytes at 1 and 8 MiB.

#include <benchmark/benchmark.h>

#include <future>
#include <random>

#include <chrono>

#include <fmt/format.h>

#include "bench_targets.h"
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

// The baseline: every character of the text read once, as cheaply as a loop can.
std::uint64_t read_pass(std::string_view text) {
  std::uint64_t sum = 0;
  for (const char c : text) sum += static_cast<unsigned char>(c);
  return sum;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DecodeBytes(benchmark::State& state) {
  const auto mib = static_cast<std::size_t>(state.range(0));
  const std::size_t size = mib << 20;
  const CallBody body = CallBody::json(byte_array_text(size));
  double decode_seconds = 0, read_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      const CallArgs args("import_media", body);
      auto bytes = args.bytes("bytes");
      if (!bytes || bytes->size() != size) return lumora::bench::fail(state, "decode failed");
      benchmark::DoNotOptimize(bytes->data());
    }
    decode_seconds += seconds_since(start);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(read_pass(body.data));
    read_seconds += seconds_since(start);
  }
  const double decoded_mb = static_cast<double>(size) * static_cast<double>(state.iterations()) / 1e6;
  const double decode_rate = decoded_mb / decode_seconds;
  state.counters["decoded_MB/s"] = decode_rate;
  state.counters["read_pass_text_MB/s"] =
      static_cast<double>(body.data.size()) * static_cast<double>(state.iterations()) / 1e6 / read_seconds;
  state.counters["time/read_pass"] = decode_seconds / read_seconds;
  const std::string figure = fmt::format("decode {} MiB: decoded MB/s", mib);
  const std::string note = fmt::format("{:.2f}x the time of a read pass", decode_seconds / read_seconds);
  // 64 MiB is reported against the same figure without a target of its own.
  lumora::bench::expect_at_least(figure, decode_rate, mib <= 8 ? 300 : 0, note);
}
BENCHMARK(BM_DecodeBytes)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return lumora::bench::run_and_check(argc, argv); }
