// Chunked uploads against a baseline in the same run, and SVG cleaning on large and
// pathological inputs.
//
// BM_ChunkedUpload compares, in the same run and chunk sizes, the baseline (the bytes hashed
// with SHA-256 and written to a file) with the upload path behind append_media_chunk (table
// lock, spool file reopened, bytes written and hashed) and with the whole command from its
// JSON text. Targets: the upload path at least half the baseline at 1 MiB chunks; the whole
// command at least a quarter of the baseline at 1 and 8 MiB chunks. Each is timed over 64 MiB
// in five rounds, and the best round of each counts.
// BM_ChunkCallPeakMemory runs one 8 MiB chunk call in a fresh process and reports its peak
// resident memory over the chunk's decoded size plus its JSON text; target: within 3x the
// decoded size plus the text. The SVG benchmarks report bytes per second and a complexity
// fit over the input sizes; a constant rate means linear time.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "media/content_hash.h"
#include "media/file_io.h"
#include "media/svg_cleaning.h"
#include "media/svg_text_pass.h"
#include "media/upload_sessions.h"
#include "support/process_memory.h"
#include "support/subprocess.h"
#include "support/test_env.h"

#include <fmt/format.h>

#include <sstream>

#include "bench_targets.h"

namespace lumora {
namespace {

constexpr std::size_t kUploadBytes = 64u << 20;

std::string chunk_args(std::string_view upload_id, std::string_view bytes) {
  std::string out = "{\"uploadId\":\"" + std::string(upload_id) + "\",\"bytes\":[";
  out.reserve(out.size() + bytes.size() * 4 + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  out += "]}";
  return out;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ChunkedUpload(benchmark::State& state) {
  const auto chunk_size = static_cast<std::size_t>(state.range(0));
  const std::size_t chunks = kUploadBytes / chunk_size;
  testing::TestApp app;
  const std::string chunk = testing::random_bytes(chunk_size);
  const auto chunk_span = std::span(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size());
  const std::string begin_args = R"({"kind":"video","filename":"v.mp4","mimeType":"video/mp4"})";
  // Each figure is the best of the rounds: on a shared machine a burst of other work can
  // slow any one pass, and the fastest round of each is the closest to what the code costs.
  double baseline_seconds = 1e9, upload_seconds = 1e9, command_seconds = 1e9;

  for (auto _ : state) {
    // Baseline: the same bytes hashed and written to a file.
    const auto baseline_path = app.root() / "baseline";
    auto start = std::chrono::steady_clock::now();
    {
      UniqueFd file(::open(baseline_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
      Sha256 hasher;
      for (std::size_t c = 0; c < chunks; ++c) {
        hasher.update(chunk_span);
        if (!write_all_at(file.get(), c * chunk_size, chunk_span)) return bench::fail(state, "baseline write failed");
      }
      benchmark::DoNotOptimize(hasher.finish());
    }
    baseline_seconds = std::min(baseline_seconds, seconds_since(start));
    std::filesystem::remove(baseline_path);

    // The upload as append_media_chunk runs it once its bytes argument is decoded.
    std::string id = app.ok("begin_media_upload", begin_args);
    start = std::chrono::steady_clock::now();
    for (std::size_t c = 0; c < chunks; ++c)
      if (!UploadSessions::instance().append(id, chunk_span)) return bench::fail(state, "append failed");
    upload_seconds = std::min(upload_seconds, seconds_since(start));
    app.ok("abort_media_upload", "{\"uploadId\":\"" + id + "\"}");

    // The whole command, from the JSON text the front end sends (made before the clock runs).
    id = app.ok("begin_media_upload", begin_args);
    const CallBody body = CallBody::json(chunk_args(id, chunk));
    start = std::chrono::steady_clock::now();
    for (std::size_t c = 0; c < chunks; ++c)
      if (!run_command(app.env(), "append_media_chunk", body).ok) return bench::fail(state, "append failed");
    command_seconds = std::min(command_seconds, seconds_since(start));
    app.ok("abort_media_upload", "{\"uploadId\":\"" + id + "\"}");
  }
  const double mib = static_cast<double>(kUploadBytes) / (1 << 20);
  state.counters["baseline_MiB/s"] = mib / baseline_seconds;
  state.counters["upload_MiB/s"] = mib / upload_seconds;
  state.counters["command_MiB/s"] = mib / command_seconds;
  const auto note = fmt::format("baseline {:.0f} MiB/s, upload {:.0f} MiB/s, command {:.0f} MiB/s",
                                mib / baseline_seconds, mib / upload_seconds, mib / command_seconds);
  const auto kib = chunk_size >> 10;
  if (chunk_size == (1u << 20))
    bench::expect_at_least("upload path / SHA-256 + write, 1024 KiB chunks", baseline_seconds / upload_seconds, 0.5,
                           note);
  bench::expect_at_least(fmt::format("append_media_chunk from text / SHA-256 + write, {} KiB chunks", kib),
                         baseline_seconds / command_seconds, chunk_size >= (1u << 20) ? 0.25 : 0, note);
}
BENCHMARK(BM_ChunkedUpload)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr std::size_t kPeakChunk = 8u << 20;
constexpr std::string_view kPeakArgument = "--chunk-call-peak";

// In the child process: one 8 MiB chunk call from its text, its peak memory over the resident
// memory before the text was made. Prints "peak text decoded" in bytes.
int measure_chunk_call_peak() {
  testing::TestApp app;
  const std::string chunk = testing::random_bytes(kPeakChunk);
  const std::string id = app.ok("begin_media_upload", R"({"kind":"video","filename":"v.mp4","mimeType":"video/mp4"})");
  testing::reset_peak_resident();
  const std::size_t before = testing::status_bytes("VmRSS");
  std::size_t text_size = 0;
  {
    const CallBody body = CallBody::json(chunk_args(id, chunk));
    text_size = body.data.size();
    if (!run_command(app.env(), "append_media_chunk", body).ok) return 1;
  }
  std::printf("%zu %zu %zu\n", testing::status_bytes("VmHWM") - before, text_size, kPeakChunk);
  return 0;
}

void BM_ChunkCallPeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    const auto run = testing::run_process({"/proc/self/exe", std::string(kPeakArgument)});
    std::istringstream out(run.out);
    double peak = 0, text = 0, decoded = 0;
    if (run.exit_code != 0 || !(out >> peak >> text >> decoded)) return bench::fail(state, "the measuring process failed");
    state.counters["peak_MiB"] = peak / (1 << 20);
    const double allowed = 3 * decoded + text;
    bench::expect_at_most("8 MiB chunk call: peak memory / (3x decoded + text)", peak / allowed, 1.0,
                          fmt::format("peak {:.1f} MiB, text {:.1f} MiB, {:.2f}x the decoded size", peak / (1 << 20),
                                      text / (1 << 20), peak / decoded));
  }
}
BENCHMARK(BM_ChunkCallPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A realistic drawing: paths with attributes, some to be removed.
std::string drawing(std::size_t size) {
  const std::string_view piece =
      "<path d=\"M10 10 L20 20 C 30 30, 40 40, 50 50\" fill=\"#a0b0c0\" stroke-width=\"2\" onclick=\"go()\"/>\n"
      "<a xlink:href=\"#target\"><text title=\"turn on lights\">Label &amp; more</text></a>\n"
      "<script>var x = 1;</script><!-- note > here -->\n";
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
  while (text.size() < size) text += piece;
  return text + "</svg>\n";
}

void run_cleaning(benchmark::State& state, const std::string& input, bool with_check) {
  for (auto _ : state) {
    if (with_check) {
      benchmark::DoNotOptimize(clean_svg(input));
    } else {
      benchmark::DoNotOptimize(svg_text_pass(input));
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
  state.SetComplexityN(static_cast<std::int64_t>(input.size()));
}

void BM_SanitizeSvg(benchmark::State& state) {
  run_cleaning(state, drawing(static_cast<std::size_t>(state.range(0)) << 20), false);
}
BENCHMARK(BM_SanitizeSvg)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_CleanAndCheckSvg(benchmark::State& state) {
  run_cleaning(state, drawing(static_cast<std::size_t>(state.range(0)) << 20), true);
}
BENCHMARK(BM_CleanAndCheckSvg)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A million (or more) "<" with no ">".
void BM_SvgOpenBrackets(benchmark::State& state) {
  run_cleaning(state, std::string(static_cast<std::size_t>(state.range(0)), '<'), true);
}
BENCHMARK(BM_SvgOpenBrackets)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One tag holding a million (or more) " on".
void BM_SvgTagOfHandlers(benchmark::State& state) {
  std::string input = "<svg";
  for (std::int64_t i = 0; i < state.range(0); ++i) input += " on";
  run_cleaning(state, input + ">", true);
}
BENCHMARK(BM_SvgTagOfHandlers)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
  if (argc == 2 && argv[1] == lumora::kPeakArgument) return lumora::measure_chunk_call_peak();
  return lumora::bench::run_and_check(argc, argv);
}
