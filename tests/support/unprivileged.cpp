/*
 * Forks a child that runs the piece as nobody when the test runs as root. The folder tree is first
 * handed to nobody with lchown, and the child drops groups, gid and uid before the piece runs. The
 * child writes the piece's text or error to a pipe. The parent reads to end of file, reaps the
 * child, and reports a kUnavailable exit as not run.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace lumora::testing {

namespace {

// The child's exit status when it could not become the ordinary user.
constexpr int kUnavailable = 3;

struct User {
  uid_t uid;
  gid_t gid;
};

User nobody() {
  if (const passwd* entry = getpwnam("nobody")) return {entry->pw_uid, entry->pw_gid};
  // Fixed ids, used when the user database has no entry for nobody.
  return {65534, 65534};
}

// False when a file could not be handed over.
bool hand_over(const std::filesystem::path& folder, User user) {
  bool all = lchown(folder.c_str(), user.uid, user.gid) == 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    all = lchown(entry.path().c_str(), user.uid, user.gid) == 0 && all;
  return all;
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Runs in the child: never returns.
[[noreturn]] void run_child(int out, const std::filesystem::path& folder, bool as_root, User user,
                            const std::function<std::string()>& piece) {
  // Groups, then gid, then uid: once the uid is no longer root, the other two can no longer be
  // changed.
  if (as_root && (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0)) {
    write_all(out, std::string("cannot switch to the user nobody: ") + std::strerror(errno));
    _exit(kUnavailable);
  }
  // Checked as the new user, so a folder nobody cannot use is reported as not run rather than as
  // the piece's result.
  if (access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
    write_all(out, "the user nobody cannot use the folder " + folder.string() + ": " + std::strerror(errno));
    _exit(kUnavailable);
  }
  try {
    write_all(out, piece());
  } catch (const std::exception& e) {
    // An exception becomes text, so it reaches the parent as the report instead of ending the
    // child.
    write_all(out, std::string("the piece threw: ") + e.what());
  }
  _exit(0);
}

}  // namespace

UnprivilegedRun run_unprivileged(const std::filesystem::path& folder, const std::function<std::string()>& piece) {
  const bool as_root = geteuid() == 0;
  const User user = nobody();
  if (as_root && !hand_over(folder, user))
    return {false, "cannot hand " + folder.string() + " to the user nobody: " + std::strerror(errno)};
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
  std::fflush(nullptr);  // so the child does not write the test's buffered output again
  const pid_t child = fork();
  if (child < 0) return {false, std::string("fork: ") + std::strerror(errno)};
  if (child == 0) {
    close(pipe_ends[0]);
    run_child(pipe_ends[1], folder, as_root, user, piece);
  }
  close(pipe_ends[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  // Reads until the write end closes, which happens when the child exits.
  while ((n = read(pipe_ends[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Both refusals in run_child use this status; a crash still counts as run, with the signal added
  // to the text.
  if (WIFEXITED(status) && WEXITSTATUS(status) == kUnavailable) return {false, text};
  if (WIFSIGNALED(status)) text += "\n(the child was ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  return {true, text};
}

}  // namespace lumora::testing
