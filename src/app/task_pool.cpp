/*
 * Runs the growing worker pool. Core workers wait without a time limit, while extra workers wait
 * at most extra_idle_ and then exit. The queue and all counters share one mutex. spawn starts an
 * extra worker when queued tasks outnumber idle workers, and the destructor sets stopping_ and
 * waits on drained_ until the last worker has left.
 */
#include "app/task_pool.h"

#include <thread>

namespace lumora {

TaskPool::TaskPool(std::size_t core_threads, std::size_t max_threads)
    : core_threads_(core_threads != 0 ? core_threads : std::max(1u, std::thread::hardware_concurrency())),
      max_threads_(std::max(max_threads, core_threads_)) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < core_threads_; ++i) start_worker_locked(true);
}

TaskPool::~TaskPool() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  drained_.wait(lock, [&] { return threads_ == 0; });
}

void TaskPool::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  // Example: with 2 idle workers and 3 queued tasks, one extra worker starts, provided threads_ is
  // below max_threads_.
  if (idle_ < queue_.size() && threads_ < max_threads_) start_worker_locked(false);
  wake_.notify_one();
}

void TaskPool::start_worker_locked(bool core) {
  ++threads_;
  // The thread is detached, so workers are tracked only through threads_, which the destructor
  // waits to reach zero.
  std::thread([this, core] { work(core); }).detach();
}

void TaskPool::work(bool core) {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    const auto ready = [&] { return stopping_ || !queue_.empty(); };
    bool woke = true;
    if (core)
      wake_.wait(lock, ready);
    else
      woke = wake_.wait_for(lock, extra_idle_, ready);
    --idle_;
    // Queued tasks still run while stopping, so the destructor returns only after the queue is
    // empty.
    if (!queue_.empty()) {
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        task();
      } catch (...) {
        // Tasks answer their own failures; a stray exception must not end the worker.
      }
      // The task and whatever it captured are destroyed before the lock is taken again.
      task = nullptr;
      lock.lock();
      continue;
    }
    // An extra worker that timed out with nothing queued exits here.
    if (stopping_ || !woke) break;
  }
  if (--threads_ == 0) drained_.notify_all();
}

}  // namespace lumora
