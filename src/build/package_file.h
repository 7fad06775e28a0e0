#pragma once
// Names and writes the package files that builds place in the exports folder.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace lumora {

// "{slug}-{%Y%m%d-%H%M%S in UTC}.{zip for "scorm", else h5p}"
std::string package_file_name(std::string_view project_name, std::string_view format,
                              std::chrono::system_clock::time_point built_at);

// Creates `output_dir` with its parents and writes the package there under `file_name`,
// replacing a file of that name. The error is the OS error's text.
Result<std::filesystem::path> write_package(const std::filesystem::path& output_dir, const std::string& file_name,
                                            std::string_view bytes);

}  // namespace lumora
