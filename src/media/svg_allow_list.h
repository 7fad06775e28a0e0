#pragma once
// What an SVG in the library may hold, judged one element at a time on values as a reading
// (XML or HTML) gives them: names already split, attribute values with references resolved.
// The same judgement serves both readings, so a file passes only when each reading of it
// keeps everything.
//
// The element and attribute lists follow the SVG and SVG-filter allow-lists of the public
// DOMPurify sanitizer, narrowed (no fonts, glyphs or tref) and widened by the animation
// elements under the conditions below.
//
// Header kept free of lumora::Result so the fuzz target builds with any compiler.
// Pure functions; thread-safe.

#include <span>
#include <string_view>
#include <vector>

namespace lumora::svg {

enum class Space {
  svg,       // the SVG namespace, or none (inline in a page it becomes SVG)
  xlink,     // only href and title are kept
  xml,       // xml:lang, xml:space, xml:id
  metadata,  // any namespace not below: editors' bookkeeping (inkscape, sodipodi, rdf, ...)
  active,    // XHTML, MathML, XSLT, XInclude, XML Events, XForms: never kept
};

Space space_of(std::string_view namespace_uri);

struct AttributeView {
  Space space = Space::svg;
  std::string_view prefix;  // as written; empty when there is none
  std::string_view local;
  std::string_view value;  // references resolved
};

struct ElementView {
  Space space = Space::svg;
  std::string_view prefix;
  std::string_view local;
  std::span<const AttributeView> attributes;
};

struct Verdict {
  bool keep_element = true;
  std::vector<bool> keep_attribute;  // one per attribute; all false when the element goes
};

// The element with the attributes it may keep, or its removal (with everything inside);
// `verdict` is overwritten (its storage reused).
void judge_element(const ElementView& element, Verdict& verdict);

// desc and title: HTML integration points when inlined, so they hold text alone.
bool holds_text_only(const ElementView& element);

// A style element's or attribute's CSS: no @import, no expression(), behavior or
// -moz-binding, and url() only for a fragment or an allowed data image; escapes and
// comments are read as CSS reads them.
bool is_safe_css(std::string_view css);

// A link value, read as a browser reads URLs: a same-document fragment, http, https or
// mailto; on image and feImage also a PNG, JPEG, GIF or WebP data URL; on use a fragment only.
bool is_allowed_link(std::string_view element_local, std::string_view value);

}  // namespace lumora::svg
