#pragma once
// Test support for the window: a private X server, and a run of the shell probe on it.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace lumora::testing {

// A session bus address that leads nowhere: without it, GLib would autolaunch a bus whose
// launcher stays connected to the X server and outlives the test.
inline constexpr const char* kNoSessionBus = "unix:path=/nonexistent/lumora-test-bus";

// An Xvfb server on a display number it picks itself (-displayfd). By default it is
// stopped on destruction. A process that uses the display itself (GTK in the test process)
// asks for `until_last_client` instead: the server ends by itself once its last client,
// this process, has gone, so GTK never sees its connection cut while it still runs.
class XvfbServer {
 public:
  enum class Lifetime { owner, until_last_client };
  explicit XvfbServer(Lifetime lifetime = Lifetime::owner);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return pid_ > 0 && !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  Lifetime lifetime_;
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

struct ProbeRun {
  std::vector<std::string> lines;  // what the program printed, one message per line
  int exit_status = -1;            // -1 when it did not exit normally
  int term_signal = 0;             // the signal that ended it, if one did
  bool timed_out = false;
  std::chrono::steady_clock::duration until_first_line{};
};

// Sees each line of output as it arrives, with the program's process id, while the program
// still runs (for a caller that must act at that moment, such as reading its memory).
using LineWatcher = std::function<void(const std::string& line, pid_t pid)>;

// Runs a program with the environment changed by `overrides` (an empty value removes
// the variable), HOME and the XDG folders under `home`; collects its standard output
// (and its standard error too when `with_stderr`) until it and the processes sharing its
// output end, and kills its process group when `limit` passes first.
ProbeRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& home,
                     std::vector<std::pair<std::string, std::string>> overrides, bool with_stderr,
                     std::chrono::seconds limit, const LineWatcher& watch = {});

// Runs lumora-shell-probe with `script` on `display` (see run_program).
ProbeRun run_shell_probe(const std::string& display, const std::filesystem::path& home,
                         const std::filesystem::path& script, std::chrono::seconds limit,
                         std::vector<std::pair<std::string, std::string>> overrides = {});

}  // namespace lumora::testing
