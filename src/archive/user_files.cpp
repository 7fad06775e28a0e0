/*
 * Turns dialog answers into local paths and writes files the user chose. Both ask functions pass
 * the host's answer through local_path. write_user_file creates the folders, then hands off to the
 * atomic writer, first following a link at the target unless links are refused.
 */
#include "archive/user_files.h"

#include <sys/stat.h>

#include "util/os_error.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

Result<std::optional<fs::path>> local_path(std::optional<DialogChoice> choice) {
  if (!choice) return std::optional<fs::path>();
  // A choice the host gives without a local path is an error, not a cancel.
  if (!choice->path) return fail(not_a_file_path_error());
  return std::optional<fs::path>(std::move(*choice->path));
}

bool is_link(const fs::path& path) {
  struct stat info {};
  // lstat tests the entry itself, so a link is seen as a link rather than as its target.
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

Result<std::optional<fs::path>> ask_open_path(Host& host, const FileDialogRequest& request) {
  return local_path(host.open_file(request));
}

Result<std::optional<fs::path>> ask_save_path(Host& host, const FileDialogRequest& request) {
  return local_path(host.save_file(request));
}

Status write_user_file(const fs::path& target, std::string_view contents, AtomicWriteOptions options) {
  if (target.has_parent_path()) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) return fail(os_error_text(error));
  }
  fs::path location = target;
  if (!options.refuse_links_in_folder && is_link(target)) {
    std::error_code error;
    fs::path resolved = fs::canonical(target, error);
    if (!error) location = std::move(resolved);  // a dangling link is replaced by the file
  }
  return write_file_atomically(location, contents, options);
}

}  // namespace lumora
