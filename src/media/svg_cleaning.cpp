/*
 * Turns received bytes into the text to store, or a refusal: size and UTF-8 checks, the text pass,
 * an XML tree filtered against the allow-list, and a comparison with the HTML reading. A text
 * needing no change is stored as the text pass produced it; otherwise the filtered tree is written
 * out, and that output must pass find_svg_reading_problem, which reads it again from scratch.
 */
#include "media/svg_cleaning.h"

#include "media/svg_html_reading.h"
#include "media/svg_markup.h"
#include "media/svg_text_pass.h"
#include "media/svg_tree.h"
#include "util/utf8.h"

namespace lumora {

namespace {

SvgCleaning refuse(std::string_view why) { return {std::nullopt, std::string(why)}; }

// Splices `what` in place of the "{}" in kSvgStillActive, so "no drawing" gives "This SVG file
// still carries no drawing after cleaning; it was not stored."
SvgCleaning refuse_as_active(std::string_view what) {
  constexpr std::size_t at = kSvgStillActive.find("{}");
  std::string text(kSvgStillActive.substr(0, at));
  text += what;
  text += kSvgStillActive.substr(at + 2);
  return refuse(text);
}

// An XML declaration naming an encoding other than UTF-8: a browser would decode the
// stored bytes with it, and read other text than the one checked here.
bool declares_other_encoding(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!text.starts_with("<?xml") || text.size() < 6 || !svg::is_blank(text[5])) return false;
  // Only the text up to "?>" is lowered and searched; with no "?>", the whole rest of the text is.
  const std::string declaration = svg::lowered(text.substr(0, text.find("?>")));
  const std::size_t name = declaration.find("encoding");
  if (name == std::string::npos) return false;
  const std::size_t quote = declaration.find_first_of("\"'", name);
  if (quote == std::string::npos) return true;
  const std::size_t close = declaration.find(declaration[quote], quote + 1);
  // Without a closing quote the value runs to the end of the declaration; encoding='UTF-8' lowers
  // to utf-8 and answers false, encoding="latin1" answers true.
  const std::string value = declaration.substr(quote + 1, close == std::string::npos ? close : close - quote - 1);
  return value != "utf-8" && value != "utf8";
}

}  // namespace

std::optional<std::string> find_svg_reading_problem(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.size() > kMaxSvgBytes) return "text larger than 256 MiB (268435456 bytes)";
  auto [tree, too_deep] = svg::XmlTree::read(text, kMaxSvgDepth);
  if (too_deep) return "elements nested more than 1024 levels deep";
  if (!tree) return "text that is not well-formed XML";
  if (tree->filter() || declares_other_encoding(text)) return "content outside the allowed SVG";
  if (!tree->has_root()) return "no drawing";
  return svg::find_html_reading_difference(text, tree->element_names());
}

SvgCleaning clean_svg(std::string_view bytes) {
  if (bytes.empty()) return {std::string(), {}};
  if (bytes.size() > kMaxSvgBytes) return refuse(kSvgTooLarge);
  if (!is_valid_utf8(bytes)) return refuse(kSvgNotReadable);

  std::optional<std::string> text_pass = svg_text_pass(bytes);
  svg::XmlReading reading;
  // When the text pass's output yields no tree, the bytes received are parsed instead, unless the
  // pass returned them unchanged or the first parse failed on depth.
  if (text_pass) reading = svg::XmlTree::read(*text_pass, kMaxSvgDepth);
  const bool from_text_pass = reading.tree.has_value();
  const std::string_view source = from_text_pass ? std::string_view(*text_pass) : bytes;
  if (!reading.tree && !reading.too_deep && (!text_pass || *text_pass != bytes))
    reading = svg::XmlTree::read(bytes, kMaxSvgDepth);
  if (reading.too_deep) return refuse(kSvgTooDeep);
  if (!reading.tree) return refuse(kSvgNotXml);
  std::optional<svg::XmlTree>& tree = reading.tree;
  // Parsed from the bytes received, the tree still holds what the text pass removes.
  const bool rewritten = tree->filter() || !from_text_pass || declares_other_encoding(source);
  if (!tree->has_root()) return refuse(kSvgNothingToShow);

  if (!rewritten) {
    const auto elements = tree->element_names();
    tree.reset();  // the common case needs it no longer; the HTML reading needs the memory
    // Not rewritten means the tree came from the text pass, so `text_pass` holds a value here and
    // is stored unchanged.
    if (!svg::find_html_reading_difference(source, elements)) return {std::move(*text_pass), {}};
    // The HTML reading differs, so the source is parsed and filtered again and that tree is
    // written out below.
    tree = svg::XmlTree::read(source, kMaxSvgDepth).tree;
    tree->filter();
  }
  std::string written = tree->serialise();
  if (written.size() > kMaxSvgBytes) return refuse(kSvgCleanedTooLarge);
  if (auto problem = find_svg_reading_problem(written)) return refuse_as_active(*problem);
  return {std::move(written), {}};
}

}  // namespace lumora
