#include "media/svg_html_reading.h"

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "media/svg_allow_list.h"
#include "media/svg_markup.h"

namespace lumora::svg {

namespace {

constexpr std::string_view kOutsideSvg = "an element outside SVG when shown inline";
constexpr std::string_view kOtherElements = "markup that a page reads as other elements";
constexpr std::string_view kActiveInline = "active content when shown inline";
constexpr std::string_view kCdataAsMarkup = "a CDATA section that a page may read as markup";

// The parser makes many small allocations that all die together with its tree: they are
// carved from large blocks and released as one, which costs a fraction of the heap's
// bookkeeping for each.
class Arena {
 public:
  static void* allocate(void* arena, std::size_t size) { return static_cast<Arena*>(arena)->take(size); }
  static void release(void*, void*) {}

 private:
  static constexpr std::size_t kBlock = 1u << 20;
  static constexpr std::size_t kAlign = alignof(std::max_align_t);

  void* take(std::size_t size) {
    size = (size + kAlign - 1) / kAlign * kAlign;
    if (size > left_) {
      const std::size_t block = std::max(kBlock, size);
      blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(block));
      next_ = blocks_.back().get();
      left_ = block;
    }
    void* taken = next_;
    next_ += size;
    left_ -= size;
    return taken;
  }

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
};

class GumboReading {
 public:
  explicit GumboReading(std::string_view text) : options_(kGumboDefaultOptions) {
    options_.allocator = &Arena::allocate;
    options_.deallocator = &Arena::release;
    options_.userdata = &arena_;
    options_.max_errors = 0;  // parse errors are not needed, only the tree
    options_.fragment_context = GUMBO_TAG_BODY;
    options_.fragment_namespace = GUMBO_NAMESPACE_HTML;
    output_ = gumbo_parse_with_options(&options_, text.data(), text.size());
  }
  GumboReading(const GumboReading&) = delete;
  GumboReading& operator=(const GumboReading&) = delete;

  // The tree lives in the arena and goes with it.
  const GumboNode* root() const { return output_ ? output_->root : nullptr; }

 private:
  Arena arena_;
  GumboOptions options_;
  GumboOutput* output_ = nullptr;
};

std::string_view as_view(const char* text) { return text ? std::string_view(text) : std::string_view(); }

std::string tag_name(const GumboElement& element) {
  GumboStringPiece piece = element.original_tag;
  if (piece.length == 0) return gumbo_normalized_tagname(element.tag);  // inserted by the parser
  gumbo_tag_from_original_text(&piece);
  return lowered(std::string_view(piece.data, piece.length));
}

// WebKit opens a CDATA section only where the current element is foreign and not an HTML
// integration point; elsewhere "<![CDATA[" is a comment that ends at the first ">", and
// what follows is markup. gumbo opens one inside desc and title too, and reads text
// where the window's engine reads markup. So a CDATA section counts as text only where
// every reading keeps it: inside an SVG style sheet.
bool keeps_cdata(const GumboNode& parent) {
  return parent.type == GUMBO_NODE_ELEMENT && parent.v.element.tag_namespace == GUMBO_NAMESPACE_SVG &&
         tag_name(parent.v.element) == "style";
}

std::pair<std::string_view, std::string_view> split_name(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {{}, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

// The element as the allow-list sees it; `name` must outlive the answer.
std::optional<std::string_view> judge(const GumboNode& node, const std::string& name) {
  const GumboElement& element = node.v.element;
  std::vector<AttributeView> attributes;
  for (unsigned k = 0; k < element.attributes.length; ++k) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[k]);
    const std::string_view attribute_name = as_view(attribute->name);
    AttributeView view{Space::svg, {}, attribute_name, as_view(attribute->value)};
    switch (attribute->attr_namespace) {
      case GUMBO_ATTR_NAMESPACE_XMLNS:
        continue;
      case GUMBO_ATTR_NAMESPACE_XLINK:
        view = {Space::xlink, "xlink", split_name(attribute_name).second, view.value};
        break;
      case GUMBO_ATTR_NAMESPACE_XML:
        view = {Space::xml, "xml", split_name(attribute_name).second, view.value};
        break;
      case GUMBO_ATTR_NAMESPACE_NONE:
        if (attribute_name == "xmlns" || attribute_name.starts_with("xmlns:")) continue;
        // Other prefixed names are plain attributes to a page; the allow-list takes them
        // as metadata, as it takes them in the XML reading.
        if (const auto [prefix, local] = split_name(attribute_name); !prefix.empty())
          view = {Space::metadata, prefix, local, view.value};
        break;
    }
    attributes.push_back(view);
  }
  const auto [prefix, local] = split_name(name);
  const ElementView view{prefix.empty() ? Space::svg : Space::metadata, prefix, local, attributes};
  Verdict verdict;
  judge_element(view, verdict);
  if (!verdict.keep_element) return kActiveInline;
  for (bool keep : verdict.keep_attribute)
    if (!keep) return kActiveInline;
  if (prefix.empty() && local == "style") {
    std::string css;
    for (unsigned k = 0; k < element.children.length; ++k) {
      const auto* child = static_cast<const GumboNode*>(element.children.data[k]);
      if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA || child->type == GUMBO_NODE_WHITESPACE)
        css += as_view(child->v.text.text);
    }
    if (!is_safe_css(css)) return kActiveInline;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> find_html_reading_difference(std::string_view text,
                                                        std::span<const std::string> xml_elements) {
  const GumboReading reading(text);
  if (!reading.root()) return std::string(kOtherElements);
  // Depth first without recursion: the HTML reading of hostile text may nest deeply.
  std::vector<std::pair<const GumboNode*, unsigned>> stack{{reading.root(), 0}};
  std::size_t seen = 0;
  while (!stack.empty()) {
    auto& [parent, next_child] = stack.back();
    const GumboVector& children = parent->v.element.children;
    if (next_child >= children.length) {
      stack.pop_back();
      continue;
    }
    const auto* node = static_cast<const GumboNode*>(children.data[next_child++]);
    if (node->type == GUMBO_NODE_CDATA && !keeps_cdata(*parent)) return std::string(kCdataAsMarkup);
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    if (node->type == GUMBO_NODE_TEMPLATE || node->v.element.tag_namespace != GUMBO_NAMESPACE_SVG)
      return std::string(kOutsideSvg);
    const std::string name = tag_name(node->v.element);
    if (seen >= xml_elements.size() || xml_elements[seen] != name) return std::string(kOtherElements);
    ++seen;
    if (auto problem = judge(*node, name)) return std::string(*problem);
    stack.emplace_back(node, 0);
  }
  if (seen != xml_elements.size()) return std::string(kOtherElements);
  return std::nullopt;
}

}  // namespace lumora::svg
