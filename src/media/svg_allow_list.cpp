/*
 * Judges parsed SVG against allow-lists: space_of sorts each namespace URI into a Space,
 * judge_element fills a Verdict for one element and its attributes, and is_allowed_link and
 * is_safe_css judge link values and CSS-bearing values. Element and attribute names are compared
 * ASCII-lowered, through LoweredName, against sorted tables searched by binary search. Handler
 * attributes are refused, and so are animations that could write links or handlers, and CSS naming
 * a url( other than a fragment or a listed data image.
 */
#include "media/svg_allow_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "media/svg_markup.h"

namespace lumora::svg {

namespace {

// Lowered names, sorted for binary search.
constexpr auto kElements = std::to_array<std::string_view>({
    "a", "animate", "animatemotion", "animatetransform", "circle", "clippath", "defs", "desc", "ellipse",
    "feblend", "fecolormatrix", "fecomponenttransfer", "fecomposite", "feconvolvematrix", "fediffuselighting",
    "fedisplacementmap", "fedistantlight", "fedropshadow", "feflood", "fefunca", "fefuncb", "fefuncg", "fefuncr",
    "fegaussianblur", "feimage", "femerge", "femergenode", "femorphology", "feoffset", "fepointlight",
    "fespecularlighting", "fespotlight", "fetile", "feturbulence", "filter", "g", "image", "line",
    "lineargradient", "marker", "mask", "metadata", "mpath", "path", "pattern", "polygon", "polyline",
    "radialgradient", "rect", "set", "stop", "style", "svg", "switch", "symbol", "text", "textpath", "title",
    "tspan", "use", "view",
});
// Binary search in contains needs this order; a name added out of order stops the build here.
static_assert(std::ranges::is_sorted(kElements));

constexpr auto kAttributes = std::to_array<std::string_view>({
    "accumulate", "additive", "alignment-baseline", "amplitude", "attributename", "attributetype", "azimuth",
    "basefrequency", "baseline-shift", "baseprofile", "begin", "bias", "by", "calcmode", "class", "clip",
    "clip-path", "clip-rule", "clippathunits", "color", "color-interpolation", "color-interpolation-filters",
    "color-rendering", "cursor", "cx", "cy", "d", "diffuseconstant", "direction", "display", "divisor",
    "dominant-baseline", "dur", "dx", "dy", "edgemode", "elevation", "enable-background", "end", "exponent",
    "fill", "fill-opacity", "fill-rule", "filter", "filterres", "filterunits", "flood-color", "flood-opacity",
    "focusable", "font", "font-family", "font-size", "font-size-adjust", "font-stretch", "font-style",
    "font-variant", "font-weight", "fr", "from", "fx", "fy", "gradienttransform", "gradientunits", "height",
    "href", "id", "image-rendering", "in", "in2", "intercept", "isolation", "k", "k1", "k2", "k3", "k4",
    "kernelmatrix", "kernelunitlength", "kerning", "keypoints", "keysplines", "keytimes", "lang", "lengthadjust",
    "letter-spacing", "lighting-color", "limitingconeangle", "marker", "marker-end", "marker-mid", "marker-start",
    "markerheight", "markerunits", "markerwidth", "mask", "mask-type", "maskcontentunits", "maskunits", "max",
    "media", "method", "min", "mix-blend-mode", "mode", "numoctaves", "offset", "opacity", "operator", "order",
    "orient", "overflow", "paint-order", "path", "pathlength", "patterncontentunits", "patterntransform",
    "patternunits", "pointer-events", "points", "pointsatx", "pointsaty", "pointsatz", "preservealpha",
    "preserveaspectratio", "primitiveunits", "r", "radius", "refx", "refy", "repeatcount", "repeatdur",
    "requiredfeatures", "restart", "result", "role", "rotate", "rx", "ry", "scale", "seed", "shape-rendering",
    "side", "slope", "spacing", "specularconstant", "specularexponent", "spreadmethod", "startoffset",
    "stddeviation", "stitchtiles", "stop-color", "stop-opacity", "stroke", "stroke-dasharray",
    "stroke-dashoffset", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-opacity",
    "stroke-width", "style", "surfacescale", "systemlanguage", "tabindex", "tablevalues", "target", "targetx",
    "targety", "text-anchor", "text-decoration", "text-rendering", "textlength", "to", "transform",
    "transform-origin", "type", "unicode-bidi", "values", "vector-effect", "version", "viewbox", "visibility",
    "width", "word-spacing", "writing-mode", "x", "x1", "x2", "xchannelselector", "y", "y1", "y2",
    "ychannelselector", "z", "zoomandpan",
});
static_assert(std::ranges::is_sorted(kAttributes));

// An ASCII-lowered copy of a short name, made without allocation; a longer name (in no
// list) reads as one that matches nothing.
class LoweredName {
 public:
  explicit LoweredName(std::string_view name) {
    // A name longer than the 48-character buffer becomes the single byte 0x7f, which is in no
    // table and equals no name compared below, so an over-long name is refused rather than
    // truncated into a match.
    if (name.size() > sizeof(buffer_)) name = "\x7f";
    for (std::size_t k = 0; k < name.size(); ++k) buffer_[k] = lower_ascii(name[k]);
    size_ = name.size();
  }
  // The view points into buffer_, so the LoweredName must outlive any view taken from it.
  operator std::string_view() const { return {buffer_, size_}; }
  bool operator==(std::string_view other) const { return std::string_view(*this) == other; }

 private:
  char buffer_[48];
  std::size_t size_ = 0;
};

bool contains(std::span<const std::string_view> sorted, std::string_view lowered_name) {
  return std::binary_search(sorted.begin(), sorted.end(), lowered_name);
}

// Any name starting with "on" in any case, such as onload or OnClick, counts as a handler; no
// listed attribute begins with "on", so the test removes nothing the table allows.
bool is_handler(std::string_view local) {
  return local.size() >= 2 && lower_ascii(local[0]) == 'o' && lower_ascii(local[1]) == 'n';
}

// Each of these four elements can change another attribute's value, which is why
// is_allowed_animation vets them.
bool is_animation(std::string_view lowered_local) {
  return lowered_local == "animate" || lowered_local == "set" || lowered_local == "animatetransform" ||
         lowered_local == "animatemotion";
}

// Any plain attribute the lists allow, aria-* and data-* included (inert without script).
bool is_listed_attribute(std::string_view lowered_name) {
  // A bare "aria-" or "data-" (five characters) is refused; at least one character must follow.
  return contains(kAttributes, lowered_name) || (lowered_name.starts_with("aria-") && lowered_name.size() > 5) ||
         (lowered_name.starts_with("data-") && lowered_name.size() > 5);
}

bool is_link_attribute(const AttributeView& attribute) {
  return (attribute.space == Space::svg || attribute.space == Space::xlink) && LoweredName(attribute.local) == "href";
}

// Links, CSS, and what steers an animation itself.
bool is_never_animated(std::string_view lowered_name) {
  // Href, style and the animation's own target, value and timing attributes are refused as targets
  // even though they are listed.
  for (std::string_view name : {"href", "style", "attributename", "values", "from", "to", "by", "begin", "end"})
    if (lowered_name == name) return true;
  return false;
}

// A value an animation may write: nothing that could be read as a URL.
bool carries_link(std::string_view value) {
  // Any colon refuses the value, so a clock value such as "0:02" is refused along with a scheme; a
  // backslash is refused as well, since lowered() resolves no CSS escapes.
  const std::string lower = lowered(value);
  return lower.find(':') != std::string::npos || lower.find("url(") != std::string::npos ||
         lower.find('\\') != std::string::npos;
}

// An animation may only write an allowed attribute that is neither a link, a handler nor
// CSS, and only values that carry no link.
bool is_allowed_animation(const ElementView& element) {
  for (const auto& attribute : element.attributes) {
    // Attributes of other namespaces do not steer the animation; keep_attribute judges them.
    if (attribute.space != Space::svg) continue;
    const LoweredName name(attribute.local);
    if (name == "attributename") {
      std::string_view target = attribute.value;
      while (!target.empty() && is_blank(target.front())) target.remove_prefix(1);
      while (!target.empty() && is_blank(target.back())) target.remove_suffix(1);
      // Trimmed first, so attributeName=" HREF " reads as href and is refused as never animated.
      const LoweredName lowered_target(target);
      // For example "fill" passes, while "onclick", "xlink:href" and "style" are refused.
      if (target.find(':') != std::string_view::npos || !is_listed_attribute(lowered_target) ||
          is_handler(target) || is_never_animated(lowered_target))
        return false;
    } else if ((name == "values" || name == "from" || name == "to" || name == "by") && carries_link(attribute.value)) {
      // One bad value drops the whole animation element, not just that attribute.
      return false;
    }
  }
  // An animation with no attributeName at all passes this test.
  return true;
}

bool keep_attribute(const ElementView& element, const AttributeView& attribute) {
  // Handlers are dropped first, in every namespace, so even a metadata-space onload goes.
  if (is_handler(attribute.local)) return false;
  switch (attribute.space) {
    case Space::svg: {
      // Space::svg also covers attributes with no namespace; a prefixed one here is dropped
      // whatever its name.
      if (!attribute.prefix.empty()) return false;
      const LoweredName name(attribute.local);
      // An editor's element may carry its own plain attributes: inert on an element that
      // no reading gives meaning to, and kept only when they could not pass for a link.
      if (!is_listed_attribute(name)) return element.space == Space::metadata && !carries_link(attribute.value);
      // What href may hold depends on the element: fragments only on use, listed data images only
      // on image and feImage.
      if (name == "href") return is_allowed_link(element.local, attribute.value);
      // Every other listed value goes through the CSS test, since presentation attributes may hold
      // url(): fill="url(#g)" is kept, fill="url(a.png)" is not.
      return is_safe_css(attribute.value);
    }
    case Space::xlink: {
      const LoweredName name(attribute.local);
      if (name == "href") return is_allowed_link(element.local, attribute.value);
      return name == "title";
    }
    case Space::xml: {
      const LoweredName name(attribute.local);
      // Any other xml: attribute is dropped.
      return name == "lang" || name == "space" || name == "id";
    }
    // Kept only when written with a prefix, and never under the prefix xlink in any case, such as
    // XLink:foo.
    case Space::metadata:
      // Inline, the HTML parser gives "xlink:" names their XLink meaning whatever the
      // prefix is bound to here.
      return !attribute.prefix.empty() && !(LoweredName(attribute.prefix) == "xlink");
    case Space::active:
      return false;
  }
  return false;
}

// Strips leading and trailing bytes up to 0x20, removes each inner tab, newline and carriage
// return, and lowers ASCII, so " Java\tScript:" reads as "javascript:". The returned view points
// into buffer.
std::string_view trimmed_url(std::string_view value, std::string& buffer) {
  while (!value.empty() && static_cast<unsigned char>(value.front()) <= 0x20) value.remove_prefix(1);
  while (!value.empty() && static_cast<unsigned char>(value.back()) <= 0x20) value.remove_suffix(1);
  buffer.clear();
  for (char c : value)
    if (c != '\t' && c != '\n' && c != '\r') buffer += lower_ascii(c);
  return buffer;
}

// The type must be followed by ';' or ',', so "data:image/png;base64,..." passes while
// "data:image/pngx" and a bare "data:image/png" do not; SVG data is never listed.
bool is_allowed_data_image(std::string_view lowered_url) {
  for (std::string_view type : {"data:image/png", "data:image/jpeg", "data:image/gif", "data:image/webp"}) {
    if (!lowered_url.starts_with(type)) continue;
    const std::string_view rest = lowered_url.substr(type.size());
    if (!rest.empty() && (rest.front() == ';' || rest.front() == ',')) return true;
  }
  return false;
}

// CSS text with comments removed, escapes resolved (as code points, so an escaped letter
// reads as the letter) and ASCII letters lowered.
std::string css_as_read(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  for (std::size_t k = 0; k < css.size();) {
    const char c = css[k];
    if (c == '/' && k + 1 < css.size() && css[k + 1] == '*') {
      const std::size_t close = css.find("*/", k + 2);
      k = close == std::string_view::npos ? css.size() : close + 2;
      continue;
    }
    if (c != '\\') {
      out += lower_ascii(c);
      ++k;
      continue;
    }
    // Past a backslash, up to six hex digits form a code point, and one blank after them is
    // consumed: "\75 rl(" reads as "url(", since 0x75 is 'u'.
    ++k;
    std::size_t digits = 0;
    unsigned code = 0;
    while (k < css.size() && digits < 6 && std::isxdigit(static_cast<unsigned char>(css[k]))) {
      const char h = lower_ascii(css[k]);
      code = code * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : h - 'a' + 10);
      ++k;
      ++digits;
    }
    if (digits > 0) {
      if (k < css.size() && is_blank(css[k])) ++k;
      // Only ASCII matters to the tests below; anything else stands as a neutral byte.
      out += code < 0x80 ? lower_ascii(static_cast<char>(code)) : '\x7f';
    } else if (k < css.size() && css[k] != '\n') {
      // A backslash before any other character except a newline keeps that character, lowered, so
      // "\j" reads as "j".
      out += lower_ascii(css[k++]);
    } else if (k < css.size()) {
      // A backslash-newline pair is dropped entirely; a backslash at the very end is dropped too.
      ++k;
    }
  }
  return out;
}

// The argument of the url( that ends at `open` (just past its "("), unquoted and trimmed.
std::string_view url_argument(std::string_view css, std::size_t open) {
  // A quoted argument runs to the matching quote (or the end); an unquoted one runs to the first
  // ')' (or the end) with trailing blanks cut, so url( "#a" ) gives #a.
  std::size_t k = open;
  while (k < css.size() && is_blank(css[k])) ++k;
  if (k < css.size() && (css[k] == '"' || css[k] == '\'')) {
    const std::size_t close = css.find(css[k], k + 1);
    return css.substr(k + 1, (close == std::string_view::npos ? css.size() : close) - k - 1);
  }
  const std::size_t close = css.find(')', k);
  std::string_view argument = css.substr(k, (close == std::string_view::npos ? css.size() : close) - k);
  while (!argument.empty() && is_blank(argument.back())) argument.remove_suffix(1);
  return argument;
}

bool names_property(std::string_view css, std::string_view name) {
  // Each occurrence counts, even inside a longer word, when blanks and then ':' follow, so
  // "behavior :" matches but "behavior" as a value does not.
  for (std::size_t at = css.find(name); at != std::string_view::npos; at = css.find(name, at + 1)) {
    std::size_t k = at + name.size();
    while (k < css.size() && is_blank(css[k])) ++k;
    if (k < css.size() && css[k] == ':') return true;
  }
  return false;
}

}  // namespace

Space space_of(std::string_view uri) {
  if (uri.empty() || uri == "http://www.w3.org/2000/svg") return Space::svg;
  if (uri == "http://www.w3.org/1999/xlink") return Space::xlink;
  if (uri == "http://www.w3.org/XML/1998/namespace") return Space::xml;
  static constexpr std::array<std::string_view, 7> kActive = {
      "http://www.w3.org/1999/xhtml",          "http://www.w3.org/1998/Math/MathML",
      "http://www.w3.org/1999/XSL/Transform",  "http://www.w3.org/2001/XInclude",
      "http://www.w3.org/2001/xml-events",     "http://www.w3.org/2002/xforms",
      "http://www.w3.org/2000/xmlns/",
  };
  // Namespace names compare as exact strings, but a browser's own checks may be looser:
  // any near miss of an active name counts as active.
  const std::string lower = lowered(uri);
  for (auto name : kActive)
    if (lower.find(lowered(name.substr(7))) != std::string::npos) return Space::active;
  // The exact SVG name returned above, so anything else containing its path is a near miss and
  // counts as active.
  if (lower.find("w3.org/2000/svg") != std::string::npos) return Space::active;
  // Any other URI is a foreign namespace, judged as metadata.
  return Space::metadata;
}

bool holds_text_only(const ElementView& element) {
  if (element.space != Space::svg) return false;
  const LoweredName name(element.local);
  return name == "desc" || name == "title";
}

void judge_element(const ElementView& element, Verdict& verdict) {
  // Starts from keep with every attribute marked dropped, so an early drop below leaves all
  // attributes dropped.
  verdict.keep_element = true;
  verdict.keep_attribute.assign(element.attributes.size(), false);
  const auto drop = [&verdict] { verdict.keep_element = false; };
  switch (element.space) {
    case Space::svg: {
      const LoweredName name(element.local);
      // A prefixed SVG element is dropped whatever its name, as is any name missing from
      // kElements.
      if (!element.prefix.empty() || !contains(kElements, name)) return drop();
      if (is_animation(name) && !is_allowed_animation(element)) return drop();
      // use needs at least one href that is_allowed_link takes for use, which means a
      // same-document fragment; without one the element is dropped.
      if (name == "use") {
        const bool linked = std::ranges::any_of(element.attributes, [&](const AttributeView& a) {
          return is_link_attribute(a) && is_allowed_link(name, a.value);
        });
        if (!linked) return drop();
      }
      break;
    }
    case Space::metadata:
      // Unprefixed, it would be read as an SVG element of that name when inlined.
      if (element.prefix.empty()) return drop();
      break;
    case Space::xlink:
    case Space::xml:
    case Space::active:
      return drop();
  }
  // Only a kept element reaches this loop, and each attribute is judged on its own.
  for (std::size_t k = 0; k < element.attributes.size(); ++k)
    verdict.keep_attribute[k] = keep_attribute(element, element.attributes[k]);
}

bool is_allowed_link(std::string_view element_local, std::string_view value) {
  std::string buffer;
  const std::string_view url = trimmed_url(value, buffer);
  // Anywhere in the value, as the text pass judges it, so a written-out tree passes it unchanged.
  for (std::string_view scheme : {"javascript:", "vbscript:", "data:text/html"})
    if (url.find(scheme) != std::string_view::npos) return false;
  // A fragment passes on every element once the scheme test has; "#javascript:x" is still refused
  // above.
  if (url.starts_with('#')) return true;
  const LoweredName element(element_local);
  if (element == "use") return false;
  if ((element == "image" || element == "feimage") && is_allowed_data_image(url)) return true;
  // Everything else needs an absolute http, https or mailto URL; a relative path such as "a.png"
  // is refused.
  return url.starts_with("http:") || url.starts_with("https:") || url.starts_with("mailto:");
}

bool is_safe_css(std::string_view css) {
  if (css.find_first_of("\\/(@:") == std::string_view::npos) return true;  // plain values, the common case
  const std::string read = css_as_read(css);
  for (std::string_view banned : {"@import", "expression(", "-moz-binding", "javascript:", "vbscript:", "image(",
                                  "image-set(", "src("})
    if (read.find(banned) != std::string::npos) return false;
  if (names_property(read, "behavior") || names_property(read, "behaviour")) return false;
  // Each url( must hold a fragment or a listed data image: "url('#clip')" passes, "url(a.svg)"
  // fails.
  for (std::size_t at = read.find("url("); at != std::string::npos; at = read.find("url(", at + 4)) {
    std::string buffer;
    const std::string_view url = trimmed_url(url_argument(read, at + 4), buffer);
    if (!url.starts_with('#') && !is_allowed_data_image(url)) return false;
  }
  return true;
}

}  // namespace lumora::svg
