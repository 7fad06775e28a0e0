#pragma once
// The text pass, the first step of an SVG's cleaning for the library (svg_cleaning.h),
// made before the text is read as a tree: removes script and foreignObject
// elements (under any prefix), event-handler attributes, and link attributes whose value
// carries a script URL or an HTML data URL, and the document-type declarations that could
// bring such content back through entities or default attributes.
//
// The result is the input with ranges removed; nothing is inserted or reordered, and each
// kept byte is what it was. Removed ranges begin and end at ASCII characters, so valid
// UTF-8 stays valid. Attributes are found as the HTML tokenizer finds them (svg_markup.h):
// a name with its "=" and value is one unit, a blank inside a quoted value never starts
// an attribute, and an attribute also starts after "/" or a closing quote. A pass can
// join text into new markup, so passes repeat until the text no longer changes.
//
// Header kept free of lumora::Result so the fuzz target builds with any compiler.
// Thread-safe; linear in the length of the text for each pass.

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

inline constexpr int kMaxCleaningPasses = 16;

// The cleaned text once a pass changes nothing; absent when kMaxCleaningPasses passes
// still changed it, which only deliberately nested input does.
std::optional<std::string> svg_text_pass(std::string_view text);

}  // namespace lumora
