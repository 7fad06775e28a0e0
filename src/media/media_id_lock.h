#pragma once
// One lock per media id, for the whole process: storing an item and deleting it change a
// row and a file that must exist together, so a store and a delete of one id never
// interleave. Calls for different ids never wait for each other.
//
// Thread-safe. A holder takes no other media id lock while it holds one, so locks of this
// table never wait on each other in a cycle.

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace lumora {

class MediaIdLocks {
 public:
  // Held for one id until destroyed.
  class Guard {
   public:
    Guard(MediaIdLocks& table, std::string id);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    MediaIdLocks& table_;
    std::string id_;
  };

  // The one table of the process.
  static MediaIdLocks& instance();

  // Blocks until no other holder has `id`.
  [[nodiscard]] Guard lock(std::string_view id) { return Guard(*this, std::string(id)); }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::unordered_set<std::string> held_;
};

}  // namespace lumora
