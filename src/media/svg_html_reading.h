#pragma once
// SVG text read as a page reads it when the text is inlined (inserted with innerHTML or
// written into the page's source): the HTML5 tree builder (gumbo) on the text as a
// fragment of a body element, where <svg> opens SVG foreign content.
//
// Header kept free of lumora::Result so the fuzz target builds with any compiler.
// Thread-safe; no state between calls.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora::svg {

// What differs between this reading and the XML one, whose elements (qualified names,
// ASCII letters lowered, document order) are `xml_elements`: an element outside SVG,
// another sequence of elements, a CDATA section outside an SVG style sheet (inside desc
// or title the window's engine reads it as markup, where gumbo reads text), or anything
// the allow-list would remove. Absent when the readings agree and both keep everything.
std::optional<std::string> find_html_reading_difference(std::string_view text,
                                                        std::span<const std::string> xml_elements);

}  // namespace lumora::svg
