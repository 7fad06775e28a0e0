/*
 * Finds which part of a WAL-mode SQLite database stops writes by checking the main file, its
 * "-wal" and "-shm" files, then their folder, in that order, and answering the first that exists
 * but is not writable.
 */
#include "db/database_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lumora::db {

namespace {

bool exists_unwritable(const std::filesystem::path& path) {
  // A path that does not exist yet (ENOENT) is not reported; any other access failure counts as
  // unwritable.
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

}  // namespace

std::optional<std::filesystem::path> first_unwritable_database_file(const std::filesystem::path& db_path) {
  std::filesystem::path wal = db_path;
  wal += "-wal";
  std::filesystem::path shm = db_path;
  shm += "-shm";
  // A bare name such as "app.db" has no parent, so the current directory is checked.
  const std::filesystem::path folder = db_path.has_parent_path() ? db_path.parent_path() : ".";
  for (const auto& path : {db_path, wal, shm, folder}) {
    if (exists_unwritable(path)) return path;
  }
  return std::nullopt;
}

}  // namespace lumora::db
