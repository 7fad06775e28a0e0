/*
 * Gathers facts about the host in two steps. read_system does every system call and file read,
 * leaving empty strings or zero where nothing could be read. system_info_from then turns these raw
 * readings into display values with fixed fallbacks; it touches nothing outside its arguments, so
 * it can be fed chosen text. system_info_json writes the result as one JSON object.
 */
#include "app/system_info.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <charconv>

#include "app/app_state.h"
#include "util/json_writer.h"
#include "util/path_text.h"
#include "util/read_file.h"

namespace lumora {

namespace {

// "" when the file cannot be read.
std::string read_file(const char* path) { return read_file_bytes(path).value_or(std::string()); }

// Also drops a trailing '\r', so lines ending in CRLF parse like lines ending in LF.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// VERSION_ID="12" -> 12; 0 when absent or not a number.
std::uint32_t major_version(std::string_view os_release) {
  std::size_t start = 0;
  while (start < os_release.size()) {
    std::size_t end = os_release.find('\n', start);
    if (end == std::string_view::npos) end = os_release.size();
    std::string_view line = os_release.substr(start, end - start);
    start = end + 1;
    // Only the first VERSION_ID line is read; the function returns on it.
    if (!line.starts_with("VERSION_ID=")) continue;
    // 11 is the length of "VERSION_ID=".
    line.remove_prefix(11);
    if (!line.empty() && (line.front() == '"' || line.front() == '\'')) line.remove_prefix(1);
    std::uint32_t major = 0;
    // from_chars stops at the first non-digit, so "22.04" gives 22 and "12" gives 12 with the
    // closing quote ignored; a value with no leading digit, or one too large for 32 bits, gives 0.
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), major);
    return ec == std::errc() ? major : 0;
  }
  return 0;
}

struct Processors {
  std::string first_brand;
  std::uint64_t count = 0;
};

// Counts each line whose key is "processor" and keeps only the first "model name" value; lines
// with no colon, such as the blank lines between processors, are skipped.
Processors list_processors(std::string_view cpuinfo) {
  Processors out;
  std::size_t start = 0;
  while (start < cpuinfo.size()) {
    std::size_t end = cpuinfo.find('\n', start);
    if (end == std::string_view::npos) end = cpuinfo.size();
    const std::string_view line = cpuinfo.substr(start, end - start);
    start = end + 1;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, colon));
    if (key == "processor") ++out.count;
    if (key == "model name" && out.first_brand.empty()) out.first_brand = std::string(trim(line.substr(colon + 1)));
  }
  return out;
}

}  // namespace

SystemReadings read_system() {
  SystemReadings readings;
  readings.os_release = read_file("/etc/os-release");
  // /usr/lib/os-release is read only when /etc/os-release is empty or unreadable.
  if (readings.os_release.empty()) readings.os_release = read_file("/usr/lib/os-release");
  utsname names{};
  if (uname(&names) == 0) readings.kernel_release = names.release;
  readings.cpuinfo = read_file("/proc/cpuinfo");
  struct sysinfo memory {};
  if (sysinfo(&memory) == 0)
    readings.total_memory_bytes = static_cast<std::uint64_t>(memory.totalram) * memory.mem_unit;
  return readings;
}

SystemInfo system_info_from(const SystemReadings& readings, const std::filesystem::path& data_dir,
                            const std::filesystem::path& output_dir) {
  SystemInfo info;
  info.platform = "linux";
  // With no VERSION_ID and a failed uname, this reads "0 ()".
  info.os_version = std::to_string(major_version(readings.os_release)) + " (" + readings.kernel_release + ")";
  info.kernel_version = readings.kernel_release.empty() ? "unknown" : readings.kernel_release;
  const Processors processors = list_processors(readings.cpuinfo);
  info.cpu_brand = processors.first_brand.empty() ? "unknown" : processors.first_brand;
  info.cpu_count = processors.count;
  // Shifting right by 20 divides by 1,048,576 and rounds down: 16,777,216,000 bytes gives 16000.
  info.total_memory_mb = readings.total_memory_bytes >> 20;
  info.app_version = std::string(kAppVersion);
  info.data_dir = path_text(data_dir);
  info.output_dir = path_text(output_dir);
  // read_system never sets webview_version, so it reads "unknown" unless the caller fills it in
  // first.
  info.webview_version = readings.webview_version.empty() ? "unknown" : readings.webview_version;
  return info;
}

std::string system_info_json(const SystemInfo& info) {
  std::string out;
  JsonObjectWriter(out)
      .text("platform", info.platform)
      .text("os_version", info.os_version)
      .text("kernel_version", info.kernel_version)
      .text("cpu_brand", info.cpu_brand)
      .unsigned_integer("cpu_count", info.cpu_count)
      .unsigned_integer("total_memory_mb", info.total_memory_mb)
      .text("app_version", info.app_version)
      .text("data_dir", info.data_dir)
      .text("output_dir", info.output_dir)
      .text("webview_version", info.webview_version);
  return out;
}

}  // namespace lumora
