// A 64 MiB video uploaded through the window: from the file the author picks in the media
// view's file dialog to the stored item listed on the page. The real front end sends it in
// chunks through the command channel of the real shell, on a private Xvfb server. The
// figure is its MB/s as a ratio of a baseline of the same run: the same bytes hashed with
// SHA-256 and written to a file, the work the back end cannot avoid.

#include <benchmark/benchmark.h>

#include "bench_targets.h"

#if defined(LUMORA_HAVE_SHELL_PROBE) && defined(LUMORA_FRONTEND_PROBE_PATH)
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <fstream>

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
// The upload's MB/s as a share of the baseline's must reach this: twice the 0.035 (31-33
// MB/s) it reached when measured before the upload was pipelined. Pipelining did not move it:
// WebKit copies each request body into fresh shared memory on its way to the shell, about
// 6 ns a byte of text, and a byte takes 3.6 characters of the JSON array, so that copy alone
// holds the window near 0.035. The figure stays to show what a cheaper path would gain.
constexpr double kTargetRatio = 0.070;

std::string video_bytes() {
  std::string bytes(kVideoBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + (i >> 11)) & 255);
  return bytes;
}

// The video's bytes hashed and written in 512 KiB pieces, once.
double baseline_seconds_once(const std::string& bytes, const std::filesystem::path& folder) {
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

// The fastest of a few runs: a single one may wait for the write-back of other programs'
// writes, which would make the window look faster than it is.
double baseline_seconds(const std::string& bytes, const std::filesystem::path& folder) {
  double fastest = baseline_seconds_once(bytes, folder);
  for (int run = 1; run < 5; ++run) fastest = std::min(fastest, baseline_seconds_once(bytes, folder));
  return fastest;
}

struct Upload {
  double seconds = 0;
  std::string failure;  // empty when the upload completed
};

// The video picked in the media view of a window with a fresh home, until it is listed.
Upload upload_in_window(const testing::XvfbServer& x, const std::string& bytes) {
  const testing::TempDir home;
  std::ofstream(home.path() / "bench.mp4", std::ios::binary) << bytes;
  const auto run = testing::run_program(
      {LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js", LUMORA_BENCH_DIR "/drive_upload.js"},
      home.path(), {{"DISPLAY", x.display()}, {"LUMORA_PROBE_OUTPUT", home.path().string()}}, false,
      std::chrono::seconds(600));
  json report;
  for (const auto& line : run.lines) {
    if (line.starts_with("{")) report = json::parse(line, nullptr, false);
  }
  if (run.timed_out || !report.is_object() || !report.contains("uploadSeconds") || !report["errors"].empty() ||
      !report["faults"].empty())
    return {0, "the upload did not complete in the window: " + (report.is_object() ? report.dump() : "no report")};
  return {report["uploadSeconds"].get<double>(), {}};
}

// The window shares the machine with other programs more than the baseline does: the
// fastest of a few uploads counts.
constexpr int kWindowRuns = 3;

void BM_WindowUpload64MiB(benchmark::State& state) {
  static const testing::XvfbServer x;
  if (!x.running()) return bench::fail(state, x.error());
  const std::string bytes = video_bytes();
  for (auto _ : state) {
    double baseline = 0;
    {
      const testing::TempDir folder;
      baseline = baseline_seconds(bytes, folder.path());
    }
    double seconds = 0;
    for (int run = 0; run < kWindowRuns; ++run) {
      const Upload upload = upload_in_window(x, bytes);
      if (!upload.failure.empty()) return bench::fail(state, upload.failure);
      seconds = run == 0 ? upload.seconds : std::min(seconds, upload.seconds);
    }
    state.SetIterationTime(seconds);
    const double mb = static_cast<double>(kVideoBytes) / 1e6;
    state.counters["window_MB/s"] = mb / seconds;
    state.counters["baseline_MB/s"] = mb / baseline;
    const double ratio = baseline / seconds;
    bench::expect_at_least("window upload of a 64 MiB video / SHA-256 + write", ratio, kTargetRatio,
                           fmt::format("{:.1f} MB/s against {:.0f} MB/s; {:.2f}x the target", mb / seconds,
                                       mb / baseline, ratio / kTargetRatio));
  }
}
BENCHMARK(BM_WindowUpload64MiB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
#endif

int main(int argc, char** argv) { return lumora::bench::run_and_check(argc, argv); }
