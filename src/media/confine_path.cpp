#include "media/confine_path.h"

#include <sys/stat.h>

#include "util/os_error.h"

namespace lumora {

namespace {

namespace fs = std::filesystem;

bool exists_following_links(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool is_dangling_link(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && !exists_following_links(path);
}

// The target as its components read it: a trailing separator or "." is no component of
// its own, so "folder/new/" and "folder/new/." both name "new" in "folder".
fs::path without_trailing_dots(fs::path target) {
  while (target.has_parent_path() && (target.filename().empty() || target.filename() == "."))
    target = target.parent_path();
  return target;
}

}  // namespace

bool path_is_within(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    // A trailing separator of the root is an empty last component; it matches anything.
    if (r->empty() && std::next(r) == root.end()) return true;
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

Result<fs::path> confine_path(const fs::path& root, const fs::path& target) {
  if (target.native().find('\0') != std::string::npos) return fail(std::string(kPathNotUsable));

  fs::path location;
  fs::path name;
  if (exists_following_links(target)) {
    location = target;
  } else {
    if (target.empty() || !target.has_relative_path()) return fail(std::string(kPathNotUsable));
    const fs::path named = without_trailing_dots(target);
    const fs::path parent = named.parent_path();
    location = parent.empty() ? root : parent;
    const fs::path last = named.filename();
    if (last != ".." && last != ".") name = last;
    if (is_dangling_link(named)) {
      // Resolve the root first so a missing root still reports its own error.
      std::error_code root_error;
      (void)fs::canonical(root, root_error);
      if (root_error) return fail(os_error_text(root_error));
      return fail(std::string(kPathOutside));
    }
  }

  std::error_code error;
  const fs::path resolved_root = fs::canonical(root, error);
  if (error) return fail(os_error_text(error));
  const fs::path resolved = fs::canonical(location, error);
  if (error) return fail(std::string(kPathOutside));
  if (!path_is_within(resolved, resolved_root)) return fail(std::string(kPathOutside));
  return name.empty() ? resolved : resolved / name;
}

}  // namespace lumora
