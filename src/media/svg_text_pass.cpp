#include "media/svg_text_pass.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "media/svg_markup.h"

namespace lumora {

namespace {

using svg::kNone;
using Range = std::pair<std::size_t, std::size_t>;

// Ranges to remove, in text order; one that touches or overlaps the last joins it, so a
// run of dropped attributes costs one entry.
class RangeList {
 public:
  void add(std::size_t start, std::size_t end) {
    if (!ranges_.empty() && start <= ranges_.back().second) {
      ranges_.back().second = std::max(ranges_.back().second, end);
    } else {
      ranges_.emplace_back(start, end);
    }
  }
  const std::vector<Range>& ranges() const { return ranges_; }

 private:
  std::vector<Range> ranges_;
};

struct Removals {
  RangeList elements;
  RangeList foreign_attributes;
  RangeList html_attributes;
  svg::DeclaredEntities entities;
};

// Past the first ">" outside quotes at or after `from`, or the end of the text.
std::size_t past_declaration(std::string_view text, std::size_t from) {
  for (std::size_t k = from; k < text.size(); ++k) {
    if (text[k] == '>') return k + 1;
    if (text[k] == '"' || text[k] == '\'') {
      const std::size_t close = text.find(text[k], k + 1);
      if (close == std::string_view::npos) return text.size();
      k = close;
    }
  }
  return text.size();
}

// An entity declaration at `at` ("<!entity"): kept, with its replacement text noted, only
// when it declares a general entity whose text can yield no markup and no reference.
bool keep_entity_declaration(std::string_view text, std::size_t at, std::size_t end, svg::DeclaredEntities& entities) {
  std::size_t k = at + 8;
  while (k < end && svg::is_blank(text[k])) ++k;
  if (k < end && text[k] == '%') return false;
  const std::size_t name_start = k;
  while (k < end && !svg::is_blank(text[k]) && text[k] != '>' && text[k] != '"' && text[k] != '\'') ++k;
  const std::string_view name = text.substr(name_start, k - name_start);
  while (k < end && svg::is_blank(text[k])) ++k;
  if (k >= end || (text[k] != '"' && text[k] != '\'')) return true;  // external: never loaded
  const std::size_t close = text.find(text[k], k + 1);
  if (close == std::string_view::npos || close >= end) return false;
  const std::string_view value = text.substr(k + 1, close - k - 1);
  if (value.find_first_of("&<%") != std::string_view::npos) return false;
  entities.emplace(std::string(name), std::string(value));
  return true;
}

bool is_xml_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The end of the script or foreignObject element that a tag `name` (lowered) at `at` opens:
// past its end tag, or the end of the text; kNone when the name opens no such element.
std::size_t element_end(std::string_view lower, std::size_t at, std::string_view name) {
  const std::string_view local = svg::local_part(name);
  const std::string_view prefix = name.substr(0, name.size() - local.size());
  for (std::string_view word : {std::string_view("script"), std::string_view("foreignobject")}) {
    if (!local.starts_with(word)) continue;
    const std::string end_tag = "</" + std::string(prefix) + std::string(word) + ">";
    const std::size_t close = lower.find(end_tag, at);
    return close == std::string_view::npos ? lower.size() : close + end_tag.size();
  }
  return kNone;
}

// Every "<", wherever it stands: script and foreignObject elements through their end tag
// (or the end of the text), and risky declarations.
void find_elements_and_declarations(std::string_view text, std::string_view lower, Removals& out) {
  std::size_t i = lower.find('<');
  while (i != std::string_view::npos) {
    // The name as the HTML tokenizer reads it, and as XML reads it (stopping at the first
    // character that cannot be in a name); either may open an element.
    std::size_t name_end = i + 1;
    while (name_end < lower.size() && !svg::is_blank(lower[name_end]) && lower[name_end] != '/' &&
           lower[name_end] != '>' && lower[name_end] != '<')
      ++name_end;
    std::size_t xml_name_end = i + 1;
    while (xml_name_end < name_end && is_xml_name_char(lower[xml_name_end])) ++xml_name_end;
    const std::string_view name = lower.substr(i + 1, name_end - i - 1);
    std::size_t removed_to = element_end(lower, i, name);
    if (removed_to == kNone && xml_name_end != name_end)
      removed_to = element_end(lower, i, lower.substr(i + 1, xml_name_end - i - 1));
    if (removed_to == kNone && (name == "!attlist" || name == "!entity")) {
      const std::size_t end = past_declaration(text, name_end);
      if (name == "!attlist" || !keep_entity_declaration(text, i, end, out.entities)) removed_to = end;
    }
    if (removed_to != kNone) {
      out.elements.add(i, removed_to);
      i = lower.find('<', removed_to);
    } else {
      i = lower.find('<', i + 1);
    }
  }
}

bool is_risky_link(std::string_view text, std::string_view lower, const svg::Attribute& attribute, std::size_t end,
                   const svg::DeclaredEntities& entities) {
  const std::string_view unit = lower.substr(attribute.name_end, end - attribute.name_end);
  if (unit.find("javascript:") != std::string_view::npos || unit.find("data:text/html") != std::string_view::npos)
    return true;
  const std::string_view raw = text.substr(attribute.value_start, attribute.value_end - attribute.value_start);
  return svg::is_script_link(svg::decode_attribute_value(raw)) ||
         (!entities.empty() && svg::is_script_link(svg::decode_attribute_value(raw, &entities)));
}

// Where a dropped attribute ends: after its value as the tokenizer reads it, or, when a
// value without "=" follows, after that next token (an event handler takes it along).
std::size_t drop_end(std::string_view text, const svg::Attribute& attribute) {
  const std::size_t n = text.size();
  std::size_t k = attribute.name_end;
  while (k < n && (svg::is_blank(text[k]) || text[k] == '=')) ++k;
  std::size_t end = n;
  if (k < n) {
    if (text[k] == '"' || text[k] == '\'') {
      const std::size_t close = text.find(text[k], k + 1);
      end = close == std::string_view::npos ? n : close + 1;
    } else {
      end = k;
      while (end < n && !svg::is_blank(text[end]) && text[end] != '>') ++end;
    }
  }
  return std::max(end, attribute.end);
}

class AttributeRemover final : public svg::TagVisitor {
 public:
  AttributeRemover(std::string_view text, std::string_view lower, const svg::DeclaredEntities& entities,
                   RangeList& out)
      : text_(text), lower_(lower), entities_(entities), out_(out) {}

  void tag(const svg::Tag&) override {}

  void attribute(const svg::Tag&, const svg::Attribute& attribute) override {
    const std::string_view name = text_.substr(attribute.name_start, attribute.name_end - attribute.name_start);
    const bool handler = svg::is_event_handler_name(name);
    if (!handler && !svg::is_link_name(name)) return;
    const std::size_t end = drop_end(text_, attribute);
    if (handler || is_risky_link(text_, lower_, attribute, end, entities_)) {
      const std::size_t start = attribute.blank_before != kNone ? attribute.blank_before : attribute.name_start;
      out_.add(start, end);
    }
  }

 private:
  std::string_view text_;
  std::string_view lower_;
  const svg::DeclaredEntities& entities_;
  RangeList& out_;
};

void find_attributes(std::string_view text, std::string_view lower, svg::Reading reading,
                     const svg::DeclaredEntities& entities, RangeList& out) {
  AttributeRemover remover(text, lower, entities, out);
  svg::for_each_tag(text, reading, remover);
}

// One pass over `text` into `out`; `lower` is scratch space. The buffers are reused from
// pass to pass, so large texts are not allocated (and paged in) anew each time.
void clean_once(std::string_view text, std::string& lower, std::string& out) {
  lower.assign(text);
  for (char& c : lower) c = svg::lower_ascii(c);
  Removals removals;
  find_elements_and_declarations(text, lower, removals);
  find_attributes(text, lower, svg::Reading::foreign, removals.entities, removals.foreign_attributes);
  find_attributes(text, lower, svg::Reading::html, removals.entities, removals.html_attributes);

  std::vector<Range> ranges;
  std::merge(removals.elements.ranges().begin(), removals.elements.ranges().end(),
             removals.foreign_attributes.ranges().begin(), removals.foreign_attributes.ranges().end(),
             std::back_inserter(ranges));
  const auto middle = static_cast<std::ptrdiff_t>(ranges.size());
  ranges.insert(ranges.end(), removals.html_attributes.ranges().begin(), removals.html_attributes.ranges().end());
  std::inplace_merge(ranges.begin(), ranges.begin() + middle, ranges.end());

  out.clear();
  std::size_t kept_from = 0;
  for (const auto& [start, end] : ranges) {
    if (start > kept_from) out.append(text.substr(kept_from, start - kept_from));
    kept_from = std::max(kept_from, end);
  }
  if (kept_from < text.size()) out.append(text.substr(kept_from));
}

}  // namespace

std::optional<std::string> svg_text_pass(std::string_view text) {
  std::string current, next, lower;
  current.reserve(text.size());
  next.reserve(text.size());
  clean_once(text, lower, current);
  if (current == text) return current;
  for (int pass = 1; pass < kMaxCleaningPasses; ++pass) {
    clean_once(current, lower, next);
    if (next == current) return current;
    std::swap(current, next);
  }
  return std::nullopt;
}

}  // namespace lumora
