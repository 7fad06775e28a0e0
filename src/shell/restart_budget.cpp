/*
 * A sliding window of ends: old ones drop off first, and a refused end is still recorded, so
 * steady failing stays refused.
 */
#include "shell/restart_budget.h"

namespace lumora::shell {

bool RestartBudget::allow(Clock::time_point now) {
  while (!ends_.empty() && now - ends_.front() >= window_) ends_.pop_front();
  ends_.push_back(now);
  return static_cast<int>(ends_.size()) <= max_restarts_;
}

}  // namespace lumora::shell
