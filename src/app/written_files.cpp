#include "app/written_files.h"

#include <algorithm>
#include <mutex>

namespace lumora {

void WrittenFiles::add(std::filesystem::path path) {
  std::unique_lock lock(mutex_);
  paths_.push_back(std::move(path));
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
