#pragma once
// The project file form shared by snapshots and archives: UTF-8 text composed by the
// front end, stored and handed back byte for byte, named with the extension "tessel5p".

#include <filesystem>
#include <string_view>

#include "host/host.h"

namespace lumora {

inline constexpr std::string_view kProjectExtension = "tessel5p";
inline constexpr std::string_view kProjectFilterName = "Lumora Studio project";
inline constexpr std::string_view kNotASnapshot = "That file is not a snapshot.";

// The dialog filter for project files: "Lumora Studio project" with "tessel5p".
FileFilter project_file_filter();

// True when the last component's extension (the text after its last ".") is exactly
// "tessel5p". A name without ".", a name whose only "." is its first character, and ".."
// have no extension. Only the name is looked at: a folder whose name passes counts too.
bool has_project_extension(const std::filesystem::path& path);

}  // namespace lumora
