#pragma once
// The whole cleaning of an SVG before it enters the library, for uploads and whole-file
// imports alike:
//   1. the bytes must be UTF-8 (an empty file is an empty picture, stored as it is) and no
//      more than kMaxSvgBytes;
//   2. the text pass of svg_text_pass.h;
//   3. the XML tree of that text (or of the bytes received, when the pass left no
//      well-formed text) filtered against the allow-list (svg_tree.h); a text that is
//      not XML, or nests elements deeper than kMaxSvgDepth, is refused;
//   4. a text with nothing outside the allow-list is kept byte for byte; otherwise the
//      filtered tree is written out;
//   5. the text to store must read the same and keep everything in both readings: as XML
//      (the picture opened as a document) and as HTML (the picture inlined in a page,
//      svg_html_reading.h). When the kept text fails only because a page reads it
//      otherwise, the written-out tree takes its place; a text that still fails is refused,
//      and so is one that writing out made larger than kMaxSvgBytes.
//
// The budgets keep each reading's work and memory in proportion to the text, and no
// reading here recurses. The depth budget stays well within what WebKit reads as an SVG
// document; inlined in a page, its HTML parser hangs elements past about 512 open
// elements on an ancestor instead, which flattens such a drawing but adds nothing to it.
//
// Header kept free of lumora::Result so the fuzz target builds with any compiler.
// Thread-safe; linear in the length of the text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

inline constexpr std::string_view kSvgNotReadable = "This file is declared as SVG but is not readable as one.";
inline constexpr std::string_view kSvgNotXml =
    "This SVG file is not well-formed XML, so it cannot be checked; it was not stored.";
inline constexpr std::string_view kSvgNothingToShow = "This SVG file holds nothing that may be shown; it was not stored.";
inline constexpr std::string_view kSvgStillActive = "This SVG file still carries {} after cleaning; it was not stored.";

inline constexpr std::size_t kMaxSvgBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxSvgDepth = 1024;
inline constexpr std::string_view kSvgTooLarge =
    "This SVG file is larger than 256 MiB (268435456 bytes), more than can be checked; it was not stored.";
inline constexpr std::string_view kSvgCleanedTooLarge =
    "This SVG file would be larger than 256 MiB (268435456 bytes) once cleaned, more than can be checked; it was "
    "not stored.";
inline constexpr std::string_view kSvgTooDeep =
    "This SVG file nests elements more than 1024 levels deep, more than can be checked; it was not stored.";

struct SvgCleaning {
  std::optional<std::string> text;  // what to store
  std::string refusal;              // why nothing is stored, when `text` is absent
};

// The text to store, or the refusal; the five steps above.
SvgCleaning clean_svg(std::string_view bytes);

// The final check of step 5 on a text to store: what it still carries, or absent.
std::optional<std::string> find_svg_reading_problem(std::string_view text);

}  // namespace lumora
