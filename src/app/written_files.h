#pragma once
// The files this run of the program has written on the user's behalf; the only part of
// the application state that changes after start-up. Thread-safe: writers append under
// the write lock, readers search under the read lock; no lock is held for anything else.

#include <filesystem>
#include <shared_mutex>
#include <vector>

namespace lumora {

class WrittenFiles {
 public:
  // Records a file just written under its canonical path, the form the reveal command looks
  // for; a path that no longer resolves is not recorded.
  void record(const std::filesystem::path& written);
  bool contains(const std::filesystem::path& path) const;
  std::vector<std::filesystem::path> snapshot() const;

 private:
  mutable std::shared_mutex mutex_;
  std::vector<std::filesystem::path> paths_;
};

}  // namespace lumora
