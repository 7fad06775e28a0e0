#include "build/package_file.h"

#include <ctime>

#include <fmt/format.h>

#include "archive/user_files.h"
#include "build/slug.h"

namespace lumora {

std::string package_file_name(std::string_view project_name, std::string_view format,
                              std::chrono::system_clock::time_point built_at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(built_at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  return fmt::format("{}-{}.{}", slugify(project_name), stamp, format == "scorm" ? "zip" : "h5p");
}

Result<std::filesystem::path> write_package(const std::filesystem::path& output_dir, const std::string& file_name,
                                            std::string_view bytes) {
  auto path = output_dir / file_name;
  LUMORA_CHECK(write_user_file(path, bytes));
  return path;
}

}  // namespace lumora
