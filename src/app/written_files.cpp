/*
 * Keeps the canonical paths of written files in a vector guarded by a shared mutex. record
 * resolves the path before taking the lock. contains compares paths exactly, so a caller must pass
 * a canonical path to find a match. Duplicate paths are kept.
 */
#include "app/written_files.h"

#include <algorithm>
#include <mutex>

namespace lumora {

void WrittenFiles::record(const std::filesystem::path& written) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(written, error);
  if (error) return;
  std::unique_lock lock(mutex_);
  paths_.push_back(std::move(canonical));
}

bool WrittenFiles::contains(const std::filesystem::path& path) const {
  std::shared_lock lock(mutex_);
  return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
}

std::vector<std::filesystem::path> WrittenFiles::snapshot() const {
  std::shared_lock lock(mutex_);
  return paths_;
}

}  // namespace lumora
