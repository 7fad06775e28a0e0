#pragma once
// The worker pool that runs command tasks.
//
// Commands block (SQLite, HTTP, a dialog waiting for the user), so a fixed pool could be
// stalled by a few waiting calls. This pool keeps `core_threads` workers and starts an
// extra worker whenever a task arrives and no worker is free, up to `max_threads`; extra
// workers end after a short idle time. A waiting command therefore never stops another
// from being served, even on a 2-core machine.
//
// Thread-safe. The destructor waits for queued and running tasks to finish.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace lumora {

class TaskPool {
 public:
  explicit TaskPool(std::size_t core_threads = 0, std::size_t max_threads = 256);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> task);

 private:
  void start_worker_locked(bool core);
  void work(bool core);

  const std::size_t core_threads_;
  const std::size_t max_threads_;
  const std::chrono::seconds extra_idle_{10};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::function<void()>> queue_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace lumora
