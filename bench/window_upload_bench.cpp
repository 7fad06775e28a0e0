// A 64 MiB video uploaded through the window: from the file given to the media library's
// file input, as when the author picks it, to the stored item listed on the page. The real
// front end sends it in chunks through the command channel of the real shell, on a private
// Xvfb server. Reports MB/s beside a baseline of the same run (the same bytes hashed with
// SHA-256 and written to a file), as a ratio; there is no target of its own.

#include <benchmark/benchmark.h>

#include "bench_targets.h"

#if defined(LUMORA_HAVE_SHELL_PROBE) && defined(LUMORA_FRONTEND_PROBE_PATH)
#include <fcntl.h>

#include <chrono>

#include <fmt/format.h>

#include "media/content_hash.h"
#include "media/file_io.h"
#include "shell/xvfb.h"
#include "support/test_env.h"
#include "util/json.h"
#include "util/unique_fd.h"

namespace lumora {
namespace {

constexpr std::size_t kVideoBytes = 64u << 20;

// The same bytes as the driving script's video, hashed and written in 512 KiB pieces.
double baseline_seconds(const std::filesystem::path& folder) {
  std::string bytes(kVideoBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + (i >> 11)) & 255);
  const auto start = std::chrono::steady_clock::now();
  const auto path = folder / "baseline";
  {
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    Sha256 hasher;
    constexpr std::size_t kPiece = 512u << 10;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      const auto piece = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, kPiece);
      hasher.update(piece);
      if (!write_all_at(file.get(), at, piece)) return 0;
    }
    benchmark::DoNotOptimize(hasher.finish());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(path);
  return seconds;
}

void BM_WindowUpload64MiB(benchmark::State& state) {
  static const testing::XvfbServer x;
  if (!x.running()) return bench::fail(state, x.error());
  for (auto _ : state) {
    const testing::TempDir home;
    const auto run = testing::run_program(
        {LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js", LUMORA_BENCH_DIR "/drive_upload.js"},
        home.path(), {{"DISPLAY", x.display()}}, false, std::chrono::seconds(600));
    json report;
    for (const auto& line : run.lines) {
      if (line.starts_with("{")) report = json::parse(line, nullptr, false);
    }
    if (run.timed_out || !report.is_object() || !report.contains("uploadSeconds") ||
        !report["errors"].empty() || !report["faults"].empty())
      return bench::fail(state, "the upload did not complete in the window: " + (report.is_object() ? report.dump() : std::string("no report")));
    const double seconds = report["uploadSeconds"].get<double>();
    const double baseline = baseline_seconds(home.path());
    state.SetIterationTime(seconds);
    const double mb = static_cast<double>(kVideoBytes) / 1e6;
    state.counters["window_MB/s"] = mb / seconds;
    state.counters["baseline_MB/s"] = mb / baseline;
    bench::expect_at_least("window upload of a 64 MiB video: MB/s", mb / seconds, 0,
                           fmt::format("{:.3f}x the SHA-256 + write baseline ({:.0f} MB/s)", baseline / seconds,
                                       mb / baseline));
  }
}
BENCHMARK(BM_WindowUpload64MiB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
#endif

int main(int argc, char** argv) { return lumora::bench::run_and_check(argc, argv); }
