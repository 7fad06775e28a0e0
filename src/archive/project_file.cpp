/*
 * Builds the dialog filter for project files, and decides from a path's last component alone
 * whether that component carries the project extension.
 */
#include "archive/project_file.h"

#include <string>

namespace lumora {

FileFilter project_file_filter() {
  return FileFilter{std::string(kProjectFilterName), {std::string(kProjectExtension)}};
}

bool has_project_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  if (name == "..") return false;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return std::string_view(name).substr(dot + 1) == kProjectExtension;
}

}  // namespace lumora
