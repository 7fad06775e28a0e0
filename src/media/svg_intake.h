#pragma once
// How an SVG enters the library, for uploads and whole-file imports alike: cleaned and
// checked as svg_sanitizer.h describes. The content hash always stays that of the bytes
// received.

#include <string>
#include <string_view>

#include "media/svg_sanitizer.h"
#include "util/result.h"

namespace lumora {

// The media type (ASCII case ignored) contains "svg", or the filename ends with ".svg".
bool is_svg_upload(std::string_view mime_type, std::string_view filename);

// The text to store, or the refusal's text (svg_sanitizer.h).
Result<std::string> clean_svg_for_library(std::string_view bytes);

}  // namespace lumora
