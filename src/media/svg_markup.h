#pragma once
// A tokenizer for SVG text as a browser's HTML parser reads it, for the text pass of the
// SVG cleaning (svg_text_pass.h), with the name and link tests that pass shares.
//
// It follows the HTML tokenizer's states for tags, attributes, comments, bogus comments,
// doctypes and CDATA sections, in one of two readings: `foreign` (inside inline SVG:
// CDATA sections are text, no element's content is raw) and `html` (CDATA is a bogus
// comment; style, textarea, title, xmp, iframe, noembed, noframes, noscript and script
// hold raw text, plaintext holds the rest). Where the readings of XML and HTML differ the
// tokenizer takes the one that sees more markup: a tag may also open with "_", ":" or a
// non-ASCII byte, and a tag cut off by the end of the text is still reported.
//
// Header kept free of lumora::Result so the fuzz target builds with any compiler.
// Linear in the length of the text; no state between calls.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace lumora::svg {

enum class Reading { foreign, html };

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Attribute {
  std::size_t blank_before = kNone;  // the blank right before the name, when there is one
  std::size_t name_start = 0;
  std::size_t name_end = 0;
  std::size_t value_start = 0;  // the value without its quotes; empty when there is none
  std::size_t value_end = 0;
  std::size_t end = 0;  // just past the value's closing quote, or past the name
};

struct Tag {
  bool is_end = false;
  std::size_t start = 0;  // the "<"
  std::string_view name;
};

// Receives the tags of a reading in text order, each followed by its attributes.
class TagVisitor {
 public:
  virtual ~TagVisitor() = default;
  virtual void tag(const Tag& tag) = 0;
  virtual void attribute(const Tag& tag, const Attribute& attribute) = 0;
  // True once the visitor needs nothing more.
  virtual bool done() const { return false; }
};

void for_each_tag(std::string_view text, Reading reading, TagVisitor& visitor);

// Entities an XML document declares for itself (name -> replacement text).
using DeclaredEntities = std::map<std::string, std::string, std::less<>>;

// An attribute value with its character references resolved as a browser resolves them;
// `declared`, when given, also resolves references to those entities.
std::string decode_attribute_value(std::string_view raw, const DeclaredEntities* declared = nullptr);

// The name tests, on the ASCII-lowered name or the part after its last ":".
bool is_event_handler_name(std::string_view name);
bool is_link_name(std::string_view name);

// A decoded link value that a browser would run or open as a document: TAB, LF and CR
// removed, leading spaces and control characters trimmed, ASCII case ignored, it starts
// with "javascript:", "vbscript:" or "data:text/html".
bool is_script_link(std::string_view decoded);

char lower_ascii(char c);
bool is_blank(char c);
std::string lowered(std::string_view text);
std::string_view local_part(std::string_view name);

}  // namespace lumora::svg
