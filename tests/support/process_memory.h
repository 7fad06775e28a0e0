#pragma once
// The memory of this process as /proc/self/status counts it, for tests that bound a call's
// peak: reset the peak, take the resident size, make the call, and the peak less that size
// is what the call added at its height.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace lumora::testing {

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it is not there.
inline std::uint64_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::stoull(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

// Starts the peak (VmHWM) again from the present resident size.
inline void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace lumora::testing
