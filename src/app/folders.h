#pragma once
// Where the program keeps its files on Linux.
//
// The data folder: $XDG_DATA_HOME (when absolute) else $HOME/.local/share, joined with the
// application identifier. The exports folder: the Documents folder (XDG_DOCUMENTS_DIR of
// user-dirs.dirs under $XDG_CONFIG_HOME, else ~/.config) / "Lumora Studio" / "Exports".

#include <filesystem>
#include <optional>

#include "util/result.h"

namespace lumora {

// "Failed to resolve app data dir: unknown path" when neither variable gives a folder.
Result<std::filesystem::path> resolve_data_dir();

// The user's Documents folder, or nothing when it is not configured.
std::optional<std::filesystem::path> resolve_documents_dir();

// Documents / "Lumora Studio" / "Exports", else data_dir / "output". Never fails.
std::filesystem::path resolve_output_dir(const std::filesystem::path& data_dir);

// Creates `folder` with every missing parent; an existing folder (or a link to one) is no
// error. The error is the failing mkdir(2)'s own: "File exists (os error 17)" for a file
// in the folder's place, "Not a directory (os error 20)" for a file among its parents.
Status create_folder_with_parents(const std::filesystem::path& folder);

}  // namespace lumora
