#pragma once
// How the save dialog for an exported package is set up from the name the front end
// suggests.

#include <string>
#include <string_view>

namespace lumora {

// The text after the last dot of the name's last path component: "zip" when there is no
// such component (empty, ".", ".."), it has no dot, or its only dot is its first
// character; the empty text when it ends in a dot.
std::string export_extension(std::string_view suggested_name);

// "H5P package" for exactly "h5p", else "Course archive".
std::string export_filter_label(std::string_view extension);

}  // namespace lumora
