/*
 * Starts a private Xvfb display for tests and runs programs under a throwaway home, collecting
 * their standard output as lines. XvfbServer spawns Xvfb with -displayfd 3 and reads the display
 * number it writes on that pipe, giving up after 20 s. run_program builds the child's environment
 * from this process's one plus XDG, HOME and caller overrides, then spawns the child in its own
 * process group. It reads the child's output through read_some until end of input or the deadline,
 * handing each whole line to the watcher as it arrives. run_shell_probe only adds DISPLAY.
 */
#include "shell/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

extern char** environ;

namespace lumora::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Reads what is available before `deadline`; false at end of input or on timeout.
bool read_some(int fd, std::string& into, Clock::time_point deadline, bool& timed_out) {
  // Truncated to milliseconds, so a deadline 0.4 ms away gives 0 and counts as a timeout.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) {
    timed_out = true;
    return false;
  }
  pollfd pfd{fd, POLLIN, 0};
  const int ready = poll(&pfd, 1, static_cast<int>(left));
  if (ready == 0) {
    timed_out = true;
    return false;
  }
  // A signal-interrupted poll returns true so the caller retries with the time left; any other
  // error ends reading without setting timed_out.
  if (ready < 0) return errno == EINTR;
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  // Zero bytes is end of input and returns false; EINTR keeps the loop going.
  if (n <= 0) return n < 0 && errno == EINTR;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Drops every inherited entry whose name is overridden, then adds only the non-empty overrides, so
// an empty value such as WAYLAND_DISPLAY "" removes the variable.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto name = text.substr(0, text.find('='));
    if (!overrides.contains(name)) out.push_back(text);
  }
  for (const auto& [name, value] : overrides) {
    if (!value.empty()) out.push_back(name + "=" + value);
  }
  return out;
}

// The pointers point into `texts`, which must outlive them and not be resized; the trailing null
// ends the argv or envp array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

XvfbServer::XvfbServer(Lifetime lifetime) : lifetime_(lifetime) {
  int fds[2];
  // O_CLOEXEC keeps the read end out of Xvfb; the dup2 to descriptor 3 gives the child an
  // inheritable copy.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's end of the pipe stays open across exec as descriptor 3.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
  // With -terminate Xvfb exits when its last client leaves, and the destructor leaves it alone.
  if (lifetime_ == Lifetime::until_last_client) args.emplace_back("-terminate");
  auto argv = pointers(args);
  const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing our write end lets read_some see end of input if Xvfb dies before writing.
  close(fds[1]);
  if (failed != 0) {
    error_ = std::string("cannot start Xvfb: ") + std::strerror(failed);
    pid_ = -1;
    close(fds[0]);
    return;
  }
  std::string number;
  bool timed_out = false;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  // Xvfb writes the number and a newline, so "99\n" becomes display ":99".
  while (number.find('\n') == std::string::npos && read_some(fds[0], number, deadline, timed_out)) {
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = timed_out ? "Xvfb did not report a display" : "Xvfb ended before reporting a display";
    // The display stays empty but pid_ stays set, so the destructor still stops the server.
    return;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0 || lifetime_ == Lifetime::until_last_client) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

ProbeRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& home,
                     std::vector<std::pair<std::string, std::string>> overrides, bool with_stderr,
                     std::chrono::seconds limit, const LineWatcher& watch) {
  ProbeRun run;
  int fds[2];
  // On pipe failure the ProbeRun is returned untouched.
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  // Without with_stderr the child's standard error goes where this process's does.
  if (with_stderr) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so a timeout also stops the web processes it started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  std::map<std::string, std::string> changes = {{"HOME", home.string()},
                                                {"XDG_DATA_HOME", (home / "data").string()},
                                                {"XDG_CONFIG_HOME", (home / "config").string()},
                                                {"XDG_CACHE_HOME", (home / "cache").string()},
                                                {"NO_AT_BRIDGE", "1"},
                                                {"DBUS_SESSION_BUS_ADDRESS", kNoSessionBus},
                                                {"WAYLAND_DISPLAY", ""}};
  // Caller overrides replace the defaults by name; a later duplicate wins.
  for (auto& [name, value] : overrides) changes[name] = std::move(value);
  auto environment = environment_with(changes);
  std::vector<std::string> args = argv;
  auto arg_pointers = pointers(args);
  auto env_pointers = pointers(environment);
  pid_t pid = -1;
  const auto started = Clock::now();
  // posix_spawn does no PATH search, so argv[0] must be a path.
  const int failed = posix_spawn(&pid, args.front().c_str(), &actions, &attributes, arg_pointers.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // End of input arrives only once the child and every process holding its standard output have
  // closed it.
  close(fds[1]);
  if (failed != 0) {
    close(fds[0]);
    return run;
  }

  const auto deadline = started + limit;
  std::string output;
  std::size_t watched = 0;  // the output before this has been shown to `watch`
  while (read_some(fds[0], output, deadline, run.timed_out)) {
    // A zero duration means unset, so only the first read holding a newline records the time.
    if (run.until_first_line == Clock::duration{} && output.find('\n') != std::string::npos)
      run.until_first_line = Clock::now() - started;
    if (!watch) continue;
    // `watched` moves past each newline, so each whole line reaches the watcher once; a trailing
    // piece like "unfinished" never does.
    for (std::size_t end; (end = output.find('\n', watched)) != std::string::npos; watched = end + 1)
      watch(output.substr(watched, end - watched), pid);
  }
  close(fds[0]);
  // The negative pid signals the whole process group created at spawn.
  if (run.timed_out) kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.term_signal = WTERMSIG(status);

  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    run.lines.push_back(output.substr(start, end - start));
  return run;
}

ProbeRun run_shell_probe(const std::string& display, const std::filesystem::path& home,
                         const std::filesystem::path& script, std::chrono::seconds limit,
                         std::vector<std::pair<std::string, std::string>> overrides) {
  overrides.emplace_back("DISPLAY", display);
  return run_program({LUMORA_SHELL_PROBE_PATH, script.string()}, home, std::move(overrides), false, limit);
}

}  // namespace lumora::testing
