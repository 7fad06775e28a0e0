#include "util/clock.h"

#include <algorithm>
#include <chrono>

namespace lumora {

std::int64_t now_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t now_ms() {
  using namespace std::chrono;
  // A clock set before 1970 reads as the epoch itself.
  return std::max<std::int64_t>(0, duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace lumora
