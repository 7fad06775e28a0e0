/*
 * A scanner of tags as an HTML tokenizer meets them, with its helpers: for_each_tag moves from one
 * "<" to the next, skipping comments, declarations and processing instructions, and read_tag hands
 * the visitor each tag and then each of its attributes as offsets into the text. The html reading
 * also skips raw-text element content and stops at plaintext; only the foreign reading skips CDATA
 * sections. decode_attribute_value resolves numeric, declared and a few named references, and
 * is_script_link tests the decoded value. Nothing is kept between calls.
 */
#include "media/svg_markup.h"

#include <array>
#include <cstdint>

namespace lumora::svg {

namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A character that opens a tag after "<" in the HTML reading (a letter) or in the XML one
// (a name start character).
bool opens_tag(char c) { return is_ascii_alpha(c) || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80; }

// `prefix` must already be lowercase and `at` must not exceed the text's size; the size test also
// rejects a prefix that would run past the end.
bool starts_with_lowered(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k)
    if (lower_ascii(text[at + k]) != prefix[k]) return false;
  return true;
}

// Past the first ">" at or after `from`, or the end of the text.
std::size_t past_next_gt(std::string_view text, std::size_t from) {
  const std::size_t gt = text.find('>', from);
  return gt == std::string_view::npos ? text.size() : gt + 1;
}

// `at` is just past "<!--". The comment ends at "-->" or "--!>", or at once with ">" or
// "->" (the HTML tokenizer's abrupt endings, which end it earlier than XML does).
std::size_t past_comment(std::string_view text, std::size_t at) {
  // Examples: "<!-->" ends right after its ">", "<!--->" after "->", and "<!-- a --!> b" just past
  // "--!>".
  if (at < text.size() && text[at] == '>') return at + 1;
  if (text.substr(at).starts_with("->")) return at + 2;
  for (std::size_t k = at; k + 1 < text.size(); ++k) {
    if (text[k] != '-' || text[k + 1] != '-') continue;
    if (k + 2 < text.size() && text[k + 2] == '>') return k + 3;
    if (k + 3 < text.size() && text[k + 2] == '!' && text[k + 3] == '>') return k + 4;
  }
  // An unclosed comment runs to the end of the text.
  return text.size();
}

// Start of the end tag "</name" followed by a blank, "/" or ">", at or after `from`.
std::size_t raw_text_end(std::string_view text, std::size_t from, std::string_view name) {
  // Each "</" is tried in turn: for "script", "</scripts>" is passed over while "</SCRIPT >"
  // matches, as the character after the name must be a blank, "/" or ">" or the text must end.
  for (std::size_t k = text.find("</", from); k != std::string_view::npos; k = text.find("</", k + 2)) {
    const std::size_t after = k + 2 + name.size();
    if (!starts_with_lowered(text, k + 2, name)) continue;
    if (after == text.size() || is_blank(text[after]) || text[after] == '/' || text[after] == '>') return k;
  }
  return text.size();
}

// Names whose content the html reading skips up to the matching end tag; callers pass names
// already lowered.
bool holds_raw_text(std::string_view lowered_name) {
  static constexpr std::array<std::string_view, 9> kRawText = {
      "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"};
  for (auto name : kRawText)
    if (lowered_name == name) return true;
  return false;
}

// Reads the tag that starts at `start` ("<" or "</" followed by a tag-opening character)
// through its ">" or the end of the text; answers the position after it.
std::size_t read_tag(std::string_view text, std::size_t start, bool is_end, Tag& tag, TagVisitor& visitor) {
  const std::size_t n = text.size();
  tag.is_end = is_end;
  tag.start = start;
  // The name runs from after "<" or "</" to a blank, "/" or ">", and the visitor sees the tag
  // before any of its attributes.
  std::size_t j = start + (is_end ? 2 : 1);
  const std::size_t name_start = j;
  while (j < n && !is_blank(text[j]) && text[j] != '/' && text[j] != '>') ++j;
  tag.name = text.substr(name_start, j - name_start);
  visitor.tag(tag);

  while (true) {
    std::size_t blank = kNone;
    // A "/" resets `blank`, so blank_before holds the last blank before the name only when no
    // slash follows it: `a="1" b` gives the space's offset, `a="1"/b` gives kNone.
    while (j < n && (is_blank(text[j]) || text[j] == '/')) {
      if (text[j] == '/') {
        if (j + 1 < n && text[j + 1] == '>') return j + 2;
        blank = kNone;
      } else {
        blank = j;
      }
      ++j;
    }
    // Text that ends inside a tag ends the scan too.
    if (j >= n) return n;
    if (text[j] == '>') return j + 1;

    Attribute attribute;
    attribute.blank_before = blank;
    attribute.name_start = j++;  // the first character belongs to the name, even "="
    while (j < n && !is_blank(text[j]) && text[j] != '/' && text[j] != '>' && text[j] != '=') ++j;
    attribute.name_end = j;
    attribute.value_start = attribute.value_end = attribute.end = j;

    // Blanks may surround "="; without "=", the value is empty at the name's end and scanning
    // resumes there.
    std::size_t k = j;
    while (k < n && is_blank(text[k])) ++k;
    if (k < n && text[k] == '=') {
      ++k;
      while (k < n && is_blank(text[k])) ++k;
      if (k < n && (text[k] == '"' || text[k] == '\'')) {
        // An unclosed quote makes the value run to the end of the text.
        const std::size_t close = text.find(text[k], k + 1);
        attribute.value_start = k + 1;
        attribute.value_end = close == std::string_view::npos ? n : close;
        attribute.end = close == std::string_view::npos ? n : close + 1;
      } else {
        // An unquoted value ends at a blank or ">"; a "/" stays in it.
        attribute.value_start = k;
        while (k < n && !is_blank(text[k]) && text[k] != '>') ++k;
        attribute.value_end = attribute.end = k;
      }
      j = attribute.end;
    }
    visitor.attribute(tag, attribute);
  }
}

// One code point in one to four bytes; 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A numeric reference at `at` ("&#"); answers the position after it, or `at` when none.
std::size_t decode_numeric(std::string_view raw, std::size_t at, std::string& out) {
  std::size_t k = at + 2;
  const bool hex = k < raw.size() && (raw[k] == 'x' || raw[k] == 'X');
  if (hex) ++k;
  const std::size_t digits_start = k;
  std::uint32_t code = 0;
  bool too_big = false;
  // Once the value passes 0x10FFFF it stops growing, so any number of digits cannot overflow it.
  while (k < raw.size() && (hex ? is_hex_digit(raw[k]) : is_digit(raw[k]))) {
    const char c = raw[k];
    const std::uint32_t digit = is_digit(c) ? static_cast<std::uint32_t>(c - '0')
                                            : static_cast<std::uint32_t>(lower_ascii(c) - 'a' + 10);
    if (!too_big) code = code * (hex ? 16u : 10u) + digit;
    if (code > 0x10FFFF) too_big = true;
    ++k;
  }
  // "&#" or "&#x" without digits is no reference; the caller copies the "&" as text.
  if (k == digits_start) return at;
  // The semicolon is optional and taken when present: "&#58x" yields ":" and leaves the "x".
  if (k < raw.size() && raw[k] == ';') ++k;
  // Values out of range, zero and surrogates all become U+FFFD.
  if (too_big || code == 0 || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  append_utf8(out, code);
  return k;
}

// The named references that can yield a character of a URL scheme test (letters cannot
// come from a named reference).
struct NamedReference {
  std::string_view name;
  char value;
};
constexpr std::array<NamedReference, 14> kNamedReferences = {{{"colon;", ':'},
                                                              {"sol;", '/'},
                                                              {"Tab;", '\t'},
                                                              {"NewLine;", '\n'},
                                                              {"amp;", '&'},
                                                              {"AMP;", '&'},
                                                              {"lt;", '<'},
                                                              {"LT;", '<'},
                                                              {"gt;", '>'},
                                                              {"GT;", '>'},
                                                              {"quot;", '"'},
                                                              {"QUOT;", '"'},
                                                              {"apos;", '\''},
                                                              {"semi;", ';'}}};

}  // namespace

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

// The part after the last colon: "a:b:c" gives "c".
std::string_view local_part(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The whole lowered name and its local part are both tested, so "ONLOAD" and "x:onclick" count.
bool is_event_handler_name(std::string_view name) {
  const std::string lower = lowered(name);
  return lower.starts_with("on") || local_part(lower).starts_with("on");
}

bool is_link_name(std::string_view name) { return lowered(local_part(name)) == "href"; }

// Tab, newline and carriage return go from anywhere, control characters and spaces only before the
// first kept character, and the rest is lowered: " Java\tScript:x" becomes "javascript:x".
bool is_script_link(std::string_view decoded) {
  std::string url;
  url.reserve(decoded.size());
  for (char c : decoded) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (url.empty() && static_cast<unsigned char>(c) <= 0x20) continue;
    url += lower_ascii(c);
  }
  return url.starts_with("javascript:") || url.starts_with("vbscript:") || url.starts_with("data:text/html");
}

// Numeric references come first, then declared entities, then the fixed named ones; any other "&"
// is copied as it is.
std::string decode_attribute_value(std::string_view raw, const DeclaredEntities* declared) {
  std::string out;
  out.reserve(raw.size());
  std::size_t k = 0;
  while (k < raw.size()) {
    if (raw[k] != '&') {
      out += raw[k++];
      continue;
    }
    if (k + 1 < raw.size() && raw[k + 1] == '#') {
      const std::size_t after = decode_numeric(raw, k, out);
      if (after != k) {
        k = after;
        continue;
      }
    }
    const std::string_view rest = raw.substr(k + 1);
    bool matched = false;
    if (declared) {
      const std::size_t semicolon = rest.find(';');
      if (semicolon != std::string_view::npos) {
        // A declared name counts only up to the next ";": `k` then skips the "&", the name and the
        // ";".
        if (auto entity = declared->find(rest.substr(0, semicolon)); entity != declared->end()) {
          out += entity->second;
          k += semicolon + 2;
          matched = true;
        }
      }
    }
    // Matched by prefix in table order, each with its semicolon: "&colon;" yields ":", while
    // "&colon" without ";" stays as text.
    for (std::size_t r = 0; !matched && r < kNamedReferences.size(); ++r) {
      if (rest.starts_with(kNamedReferences[r].name)) {
        out += kNamedReferences[r].value;
        k += 1 + kNamedReferences[r].name.size();
        matched = true;
      }
    }
    if (!matched) out += raw[k++];
  }
  return out;
}

// Every branch sets `i` past `lt`, so each round advances; done() is asked before each construct
// is read.
void for_each_tag(std::string_view text, Reading reading, TagVisitor& visitor) {
  const std::size_t n = text.size();
  Tag tag;
  std::size_t i = 0;
  while (i < n && !visitor.done()) {
    const std::size_t lt = text.find('<', i);
    // A "<" as the last character opens nothing.
    if (lt == std::string_view::npos || lt + 1 >= n) return;
    const char next = text[lt + 1];
    if (opens_tag(next)) {
      i = read_tag(text, lt, false, tag, visitor);
      if (reading == Reading::html) {
        const std::string name = lowered(tag.name);
        // In the html reading plaintext makes all that follows text, so scanning stops.
        if (name == "plaintext") return;
        // The content is skipped to the end tag, which the next round reads as a tag.
        if (holds_raw_text(name)) i = raw_text_end(text, i, name);
      }
    } else if (next == '/') {
      if (lt + 2 < n && opens_tag(text[lt + 2])) {
        i = read_tag(text, lt, true, tag, visitor);
      } else {
        // "</" with no tag-opening character after it is skipped to the next ">".
        i = past_next_gt(text, lt + 2);
      }
    } else if (next == '!') {
      if (text.substr(lt).starts_with("<!--")) {
        i = past_comment(text, lt + 4);
      } else if (reading == Reading::foreign && text.substr(lt).starts_with("<![CDATA[")) {
        const std::size_t close = text.find("]]>", lt + 9);
        i = close == std::string_view::npos ? n : close + 3;
      } else {
        i = past_next_gt(text, lt + 2);
      }
    } else if (next == '?') {
      i = past_next_gt(text, lt + 2);
    } else {
      // A "<" followed by anything else is text.
      i = lt + 1;
    }
  }
}

}  // namespace lumora::svg
