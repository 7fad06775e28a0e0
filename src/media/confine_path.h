#pragma once
// The guard that holds a path to the folder it belongs to before a file is read, written
// or deleted. Plain and synchronous; no state; creates, opens and changes nothing.
//
// Results:
// - the resolved location: the target's canonical path when it exists, else the canonical
//   folder that will hold it with the target's last component appended;
// - "That path is not usable." when the target does not exist and has no parent;
// - "That path is outside this project's folder." when the location cannot be resolved,
//   lies outside the resolved root (compared component by component), or is a dangling
//   symbolic link (a file created through it would land wherever it points);
// - the file-system error's text when the root itself cannot be resolved.
//
// A relative target is judged against the working directory; only a single component that
// does not exist there lands under the root. Callers that hold a media id therefore pass
// root / id, never the bare id.

#include <filesystem>

#include "util/result.h"

namespace lumora {

inline constexpr std::string_view kPathNotUsable = "That path is not usable.";
inline constexpr std::string_view kPathOutside = "That path is outside this project's folder.";

Result<std::filesystem::path> confine_path(const std::filesystem::path& root, const std::filesystem::path& target);

// True when `path` equals `root` or lies below it, comparing whole components.
bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace lumora
