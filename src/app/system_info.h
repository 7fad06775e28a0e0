#pragma once
// What the program runs on, for get_system_info. Every value that cannot be read has a
// fixed fallback, so gathering never fails.

#include <cstdint>
#include <filesystem>
#include <string>

namespace lumora {

struct SystemInfo {
  std::string platform;        // "linux"
  std::string os_version;      // "{major} ({kernel release})", major from /etc/os-release VERSION_ID
  std::string kernel_version;  // the kernel release, "unknown" when unreadable
  std::string cpu_brand;       // the first processor's model name, "unknown" when none is listed
  std::uint64_t cpu_count = 0; // logical processors listed
  std::uint64_t total_memory_mb = 0;
  std::string app_version;
  std::string data_dir;
  std::string output_dir;
  std::string webview_version;
};

// The raw readings, split out so the fallbacks can be tested on chosen inputs.
struct SystemReadings {
  std::string os_release;  // content of /etc/os-release ("" when unreadable)
  std::string kernel_release;  // uname release ("" when unreadable)
  std::string cpuinfo;     // content of /proc/cpuinfo
  std::uint64_t total_memory_bytes = 0;
  std::string webview_version;
};

SystemReadings read_system();
SystemInfo system_info_from(const SystemReadings& readings, const std::filesystem::path& data_dir,
                            const std::filesystem::path& output_dir);

// The compact JSON object with the keys in their fixed order.
std::string system_info_json(const SystemInfo& info);

}  // namespace lumora
