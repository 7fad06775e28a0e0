#include "media/media_id_lock.h"

namespace lumora {

MediaIdLocks& MediaIdLocks::instance() {
  static MediaIdLocks table;
  return table;
}

MediaIdLocks::Guard::Guard(MediaIdLocks& table, std::string id) : table_(table), id_(std::move(id)) {
  std::unique_lock lock(table_.mutex_);
  table_.released_.wait(lock, [&] { return !table_.held_.contains(id_); });
  table_.held_.insert(id_);
}

MediaIdLocks::Guard::~Guard() {
  {
    std::lock_guard lock(table_.mutex_);
    table_.held_.erase(id_);
  }
  // Waiters for other ids wake too and go back to waiting; holds are short and few.
  table_.released_.notify_all();
}

}  // namespace lumora
