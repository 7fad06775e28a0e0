#include <gtest/gtest.h>

#include <vector>

#include "shell/restart_budget.h"

namespace lumora::shell {
namespace {

using std::chrono::seconds;

// Each case: when the process ended (seconds from the start), and whether each end was
// followed by a restart, with three restarts allowed in any ten seconds.
TEST(RestartBudget, AllowsAFewRestartsInAnyWindowOfTime) {
  struct Case {
    const char* name;
    std::vector<int> ends;
    std::vector<bool> allowed;
  };
  const Case cases[] = {
      {"a fourth end within the window", {0, 1, 2, 3}, {true, true, true, false}},
      {"ends far apart", {0, 10, 20, 30, 40}, {true, true, true, true, true}},
      {"the oldest end has left the window", {0, 1, 2, 10, 10}, {true, true, true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestartBudget budget(3, seconds(10));
    const auto start = RestartBudget::Clock::time_point{};
    std::vector<bool> allowed;
    for (const int end : c.ends) allowed.push_back(budget.allow(start + seconds(end)));
    EXPECT_EQ(allowed, c.allowed);
  }
}

}  // namespace
}  // namespace lumora::shell
