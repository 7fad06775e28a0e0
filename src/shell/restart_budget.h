#pragma once
// How often a process that ended may be started again: at most `max_restarts` times within
// any `window` of time. A page that ends its web process each time it loads would
// otherwise be loaded again forever, the window flickering and nothing else possible.

#include <chrono>
#include <deque>

namespace lumora::shell {

class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;

  RestartBudget(int max_restarts, Clock::duration window) : max_restarts_(max_restarts), window_(window) {}

  // Records an end at `now`; true when the process may be started again.
  bool allow(Clock::time_point now);

 private:
  int max_restarts_;
  Clock::duration window_;
  std::deque<Clock::time_point> ends_;  // within the window before the latest, oldest first
};

}  // namespace lumora::shell
