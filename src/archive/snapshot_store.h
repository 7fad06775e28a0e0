#pragma once
// A project's folder of snapshot files: data_dir / "snapshots" / <project id>, one file per
// UTC second of writing, named "%Y%m%dT%H%M%S.tessel5p", at most kSnapshotLimit after each
// write. Files are stored and handed back byte for byte; only their headers are read for
// the listing. Nothing is cached and no lock is taken: every call works on the folder as
// it finds it, so concurrent calls interleave at the level of single file operations.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_records.h"
#include "util/result.h"

namespace lumora {

inline constexpr std::size_t kSnapshotLimit = 50;
inline constexpr std::string_view kSnapshotNotInFolder = "That snapshot is not in this project's snapshot folder.";
inline constexpr std::string_view kProjectIdNotUsable = "That project id cannot name a snapshot folder.";

// The project's snapshot folder (built from `data_dir`, not resolved), or
// kProjectIdNotUsable when the id is not one plain path component: empty, ".", "..", or
// holding "/", "\", ":" or a NUL byte. Touches nothing.
Result<std::filesystem::path> snapshot_dir(const std::filesystem::path& data_dir, std::string_view project_id);

// "%Y%m%dT%H%M%S.tessel5p" for the UTC time `unix_seconds`.
std::string snapshot_file_name(std::int64_t unix_seconds);

// Creates the folder with its parents, writes `contents` atomically as the snapshot of
// `unix_seconds` (replacing one of the same second), then keeps the newest kSnapshotLimit
// files. Answers the new file's path.
Result<std::filesystem::path> write_snapshot_file(const std::filesystem::path& folder, std::string_view contents,
                                                  std::int64_t unix_seconds);

// Deletes the entries with the project extension whose names sort first until at most
// `limit` remain. `keep` (a file name) is never deleted, whatever its name sorts as: a
// clock set back must not make the newest snapshot the first to go. Entries without the
// extension are left alone; a failed deletion is passed over. The error is the listing's.
Status prune_snapshots(const std::filesystem::path& folder, const std::filesystem::path& keep, std::size_t limit);

// The snapshots of the folder with their header values, greatest `created` first (stable;
// an empty `created` last); empty when the folder does not exist.
Result<std::vector<SnapshotInfo>> list_snapshot_files(const std::filesystem::path& folder);

// The text of a snapshot file inside the folder (held there by confine_path).
Result<std::string> read_snapshot_file(const std::filesystem::path& folder, const std::filesystem::path& path);

// Deletes a snapshot file that lies inside the folder once both are resolved.
Status delete_snapshot_file(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace lumora
