#pragma once
// The final check on cleaned SVG text: it is read as a browser would read it, as an XML
// document (libxml2: internal entities expanded, nothing loaded from outside, the tree
// built up to the first error, as a browser renders it) and as inline markup in an HTML
// page (svg_markup.h, in both of its readings). Any script or foreignObject element under
// any prefix, any event-handler attribute, or any link whose value a browser would run is
// reported.
//
// Header kept free of lumora::Result so the fuzz target builds with any compiler.
// Thread-safe (libxml2 is initialised once, process-wide, with external loading refused).

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// What active content the text still carries ("a script element", "an event-handler
// attribute", "a script link"), or absent when it carries none. REQUIRES: valid UTF-8.
std::optional<std::string> find_active_svg_content(std::string_view text);

}  // namespace lumora
