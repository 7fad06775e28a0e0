#pragma once
// Runs a piece of a test as an ordinary user, so that file permissions apply to it: the
// tests run as root, and root may write a file whatever its mode says.
//
// The piece runs in a forked child that, when the test runs as root, switches to the user
// "nobody" before it starts; `folder` and everything in it are handed to that user first.
// What the piece returns comes back as text. Fork before the test starts any thread of its
// own: the child gets only the forking thread. The piece must not use test assertions; it
// reports what it saw, and the test compares that.

#include <filesystem>
#include <functional>
#include <string>

namespace lumora::testing {

struct UnprivilegedRun {
  bool ran = false;  // false: no ordinary user can be had here, and `text` says why
  std::string text;  // the piece's report; for a child that crashed, what ended it
};

UnprivilegedRun run_unprivileged(const std::filesystem::path& folder, const std::function<std::string()>& piece);

}  // namespace lumora::testing
