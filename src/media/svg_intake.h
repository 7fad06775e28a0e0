#pragma once
// How an SVG enters the library, for uploads and whole-file imports alike: the bytes must
// be UTF-8, they are cleaned (svg_cleaner.h), and the cleaned text must pass the final
// check (svg_check.h). The content hash always stays that of the bytes received.

#include <string>
#include <string_view>

#include "util/result.h"

namespace lumora {

inline constexpr std::string_view kSvgNotReadable = "This file is declared as SVG but is not readable as one.";
inline constexpr std::string_view kSvgStillActive = "This SVG file still carries {} after cleaning; it was not stored.";

// The media type (ASCII case ignored) contains "svg", or the filename ends with ".svg".
bool is_svg_upload(std::string_view mime_type, std::string_view filename);

// The text to store: the cleaned text, or a refusal (kSvgNotReadable, kSvgStillActive).
Result<std::string> clean_svg_for_library(std::string_view bytes);

}  // namespace lumora
