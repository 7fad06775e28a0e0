// The test driver's input: 64 MiB uploaded through lumora-invoke in 8 MiB chunks, each an
// append_media_chunk call of one JSON line written to its standard input through a pipe,
// beside a baseline in the same run: `sha256sum` and then `cp` of the same 64 MiB, the
// hashing and writing that the upload does with the bytes.
//
// The driver is timed from the first chunk's line to the last chunk's answer (its start and
// the upload's beginning are not counted); the lines are made before the clock runs. Each
// figure is the best of five rounds. Target: the driver within 6x the baseline.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_targets.h"

#if defined(LUMORA_INVOKE_PATH)  // the driver is built with the tests
#include "support/test_env.h"
#include "util/unique_fd.h"

extern char** environ;

namespace lumora {
namespace {

constexpr std::size_t kUploadBytes = 64u << 20;
constexpr std::size_t kChunkBytes = 8u << 20;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Runs a program to its end with its output thrown away; whether it exited with 0.
bool run_quietly(std::vector<std::string> argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  auto args = c_strings(argv);
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// lumora-invoke on the folders of one test home, fed and read line by line through pipes.
class Driver {
 public:
  explicit Driver(const std::filesystem::path& home) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const auto log = (home / "invoke.log").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv = {LUMORA_INVOKE_PATH};
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                    "XDG_CONFIG_HOME=" + (home / "config").string(), "PATH=/usr/bin:/bin"};
    auto args = c_strings(argv);
    auto envp = c_strings(env);
    const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = UniqueFd(in[1]);
    output_ = UniqueFd(out[0]);
    if (spawned != 0) throw std::runtime_error("lumora-invoke could not be started");
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;
  ~Driver() {
    input_ = UniqueFd();  // the end of its input ends it
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  void send(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::write(input_.get(), text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("lumora-invoke stopped reading");
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::string answer() {
    while (true) {
      if (const auto feed = pending_.find('\n'); feed != std::string::npos) {
        std::string line = pending_.substr(0, feed);
        pending_.erase(0, feed + 1);
        return line;
      }
      char buffer[4096];
      const ssize_t n = ::read(output_.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("lumora-invoke ended before answering");
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  UniqueFd input_;
  UniqueFd output_;
  std::string pending_;
};

void BM_InvokeChunkedUpload(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  const testing::TempDir dir;
  const std::string bytes = testing::random_bytes(kUploadBytes);
  const auto data = dir.path() / "data.bin";
  testing::write_test_file(data, bytes);
  std::vector<std::string> arrays;
  for (std::size_t at = 0; at < kUploadBytes; at += kChunkBytes)
    arrays.push_back(testing::byte_array(std::string_view(bytes).substr(at, kChunkBytes)));
  std::size_t line_bytes = 0;

  double baseline_seconds = 1e9, driver_seconds = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!run_quietly({"sha256sum", data.string()}) || !run_quietly({"cp", data.string(), (dir.path() / "copy.bin").string()}))
      return bench::fail(state, "sha256sum or cp failed");
    baseline_seconds = std::min(baseline_seconds, seconds_since(start));

    const auto home = dir.path() / "home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "config");
    try {
      Driver driver(home);
      driver.send(R"({"cmd":"begin_media_upload","args":{"kind":"video","filename":"v.mp4","mimeType":"video/mp4"}})"
                  "\n");
      const std::string begun = driver.answer();
      if (!begun.starts_with("{\"ok\":\"")) return bench::fail(state, "begin_media_upload: " + begun);
      const std::string id = begun.substr(7, begun.size() - 9);
      const std::string head = R"({"cmd":"append_media_chunk","args":{"uploadId":")" + id + R"(","bytes":)";
      line_bytes = 0;
      start = std::chrono::steady_clock::now();
      for (const auto& array : arrays) {
        driver.send(head);
        driver.send(array);
        driver.send("}}\n");
        line_bytes += head.size() + array.size() + 3;
      }
      std::string last;
      for (std::size_t chunk = 0; chunk < arrays.size(); ++chunk) last = driver.answer();
      driver_seconds = std::min(driver_seconds, seconds_since(start));
      if (last != fmt::format("{{\"ok\":{}}}", kUploadBytes)) return bench::fail(state, "the last chunk: " + last);
      driver.send("{\"cmd\":\"abort_media_upload\",\"args\":{\"uploadId\":\"" + id + "\"}}\n");
      driver.answer();
    } catch (const std::exception& e) {
      return bench::fail(state, e.what());
    }
  }
  const double mib = static_cast<double>(kUploadBytes) / (1 << 20);
  state.counters["baseline_MiB/s"] = mib / baseline_seconds;
  state.counters["driver_MiB/s"] = mib / driver_seconds;
  state.counters["driver_text_MB/s"] = static_cast<double>(line_bytes) / 1e6 / driver_seconds;
  bench::expect_at_most("lumora-invoke, 64 MiB in 8 MiB chunks / (sha256sum + cp)", driver_seconds / baseline_seconds,
                        6.0,
                        fmt::format("driver {:.0f} ms for {:.0f} MB of lines, baseline {:.0f} ms", driver_seconds * 1e3,
                                    static_cast<double>(line_bytes) / 1e6, baseline_seconds * 1e3));
}
BENCHMARK(BM_InvokeChunkedUpload)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
#endif

int main(int argc, char** argv) { return lumora::bench::run_and_check(argc, argv); }
