#pragma once
// The file operations of the media library, on raw descriptors so that every file the
// library creates is private (0600), created without following a link, and placed under
// its final name only when complete.
//
// Failures are the file-system error's text ("No such file or directory (os error 2)").
// Thread-safe: no shared state.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "util/result.h"
#include "util/unique_fd.h"

namespace lumora {

// Opens an existing regular file for reading or writing; a link in the last component is
// refused (ELOOP).
Result<UniqueFd> open_no_follow(const std::filesystem::path& path, bool for_writing);

// Creates `path` (or empties a file left there), mode 0600, without following a link.
Result<UniqueFd> create_private_file(const std::filesystem::path& path);

// Writes all bytes at `offset`: a short write is continued, an interrupted one retried,
// and a write that transfers nothing fails.
Status write_all_at(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes);

// Writes `bytes` to a new private (0600) file beside `target` and renames it over `target`
// (util/atomic_file.h), so a reader sees either the old file or the whole new one.
Status write_file_replacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Moves `source` over `target` by renaming it; when that fails (another file system), copies
// it to a new file beside `target`, renames that into place and removes `source`, ignoring
// a failure of the removal.
Status move_file_replacing(const std::filesystem::path& source, const std::filesystem::path& target);

// Removes a file, ignoring every failure (a missing file included).
void remove_file_quietly(const std::filesystem::path& path);

}  // namespace lumora
