/*
 * Works out the application's folders from the environment: the data folder from XDG_DATA_HOME or
 * HOME/.local/share, the documents folder from user-dirs.dirs under the config home, and the
 * export folder under documents or, failing that, the data folder. Environment values count only
 * when set, non-empty and absolute. create_folder_with_parents makes a folder along with any
 * missing parents.
 */
#include "app/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app_state.h"
#include "util/os_error.h"

namespace lumora {

namespace {

// A relative or empty XDG value is treated exactly as if it were unset, so callers fall back to
// HOME.
std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> config_home() {
  if (auto config = absolute_env("XDG_CONFIG_HOME")) return config;
  if (auto home = absolute_env("HOME")) return *home / ".config";
  return std::nullopt;
}

// Reads one value of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
// The file's format allows only an absolute path or one that starts with "$HOME/".
std::optional<std::filesystem::path> read_user_dir(const std::filesystem::path& file, std::string_view key) {
  std::ifstream in(file);
  std::string line;
  std::optional<std::filesystem::path> found;
  // Every line is read and the last valid match wins; a later bare "$HOME" clears an earlier find.
  while (std::getline(in, line)) {
    std::string_view text(line);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.starts_with(key)) continue;
    text.remove_prefix(key.size());
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.starts_with('=')) continue;
    text.remove_prefix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.starts_with('"')) continue;
    text.remove_prefix(1);
    const auto close = text.find('"');
    if (close == std::string_view::npos) continue;
    std::string value(text.substr(0, close));
    // Unescape \" and \\ as the xdg-user-dirs tools write them.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped.push_back(value[i]);
    }
    if (unescaped.starts_with("$HOME")) {
      auto home = absolute_env("HOME");
      if (!home) continue;
      std::string rest = unescaped.substr(5);
      // "$HOMEX/y" is skipped: only "$HOME" followed by a slash counts.
      if (!rest.empty() && rest.front() != '/') continue;
      // "$HOME" itself means the folder is turned off.
      if (rest.find_first_not_of('/') == std::string::npos) {
        found.reset();
        continue;
      }
      // relative_path strips leading slashes so the value is joined under home rather than
      // replacing it: "$HOME//Docs" gives home/Docs.
      found = *home / std::filesystem::path(rest).relative_path();
    } else if (!unescaped.empty() && unescaped.front() == '/') {
      found = std::filesystem::path(unescaped);
    }
  }
  return found;
}

}  // namespace

Result<std::filesystem::path> resolve_data_dir() {
  std::optional<std::filesystem::path> base = absolute_env("XDG_DATA_HOME");
  if (!base) {
    if (auto home = absolute_env("HOME")) base = *home / ".local" / "share";
  }
  if (!base) return fail("Failed to resolve app data dir: unknown path");
  return *base / kAppIdentifier;
}

std::optional<std::filesystem::path> resolve_documents_dir() {
  auto config = config_home();
  if (!config) return std::nullopt;
  return read_user_dir(*config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR");
}

std::filesystem::path resolve_output_dir(const std::filesystem::path& data_dir) {
  // With documents at /home/a/Documents this gives /home/a/Documents/Lumora Studio/Exports.
  if (auto documents = resolve_documents_dir()) return *documents / "Lumora Studio" / "Exports";
  return data_dir / "output";
}

Status create_folder_with_parents(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) return {};
  int error = errno;
  // On ENOENT the parent is made first, recursing upward; the parent_path check stops at the root.
  if (error == ENOENT && folder.has_relative_path() && folder.parent_path() != folder) {
    LUMORA_CHECK(create_folder_with_parents(folder.parent_path()));
    if (::mkdir(folder.c_str(), 0777) == 0) return {};
    error = errno;
  }
  struct stat info {};
  // EEXIST is success only when the entry is a directory, which also covers a folder made
  // concurrently; a file there fails.
  if (error == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
  return fail(os_error_text(error));
}

}  // namespace lumora
