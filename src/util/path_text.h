#pragma once
// A path as the text an answer shows: Linux paths are bytes, answers are UTF-8.

#include <filesystem>
#include <string>

namespace lumora {

// The path's bytes with every sequence that is not UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace lumora
