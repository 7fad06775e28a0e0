#pragma once
// The files that make up one SQLite database in WAL mode, for telling the user which of
// them stops it from being written.

#include <filesystem>
#include <optional>

namespace lumora::db {

// The first of the database file, its "-wal" and "-shm" files and the folder that holds
// them that exists and that this process may not write (by its effective user and group,
// a read-only mount or an immutable file); nothing when each can be written.
std::optional<std::filesystem::path> first_unwritable_database_file(const std::filesystem::path& db_path);

}  // namespace lumora::db
