/*
 * Reports the first script element, event-handler attribute or script link left in a text, reading
 * it three ways in turn: the tag scanner of svg_markup.h in its foreign and html readings, then
 * libxml2's push parser judging whatever tree the text yields up to its first error. Each reading
 * stops at its first finding and returns one of three fixed phrases. libxml2 is set up once per
 * process, with external entity loading replaced, before any XML parse.
 */
#include "media/svg_check.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <mutex>

#include "media/svg_markup.h"

namespace lumora {

namespace {

constexpr std::string_view kScriptElement = "a script element";
constexpr std::string_view kEventHandler = "an event-handler attribute";
constexpr std::string_view kScriptLink = "a script link";

// Installed as libxml2's external entity loader: answering null means no DTD or external entity
// named by a document is loaded.
xmlParserInputPtr refuse_external_entity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void initialise_libxml() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // Nothing a document names (DTDs, external entities) is ever read from disk or network.
    xmlSetExternalEntityLoader(refuse_external_entity);
  });
}

std::string_view as_view(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The first finding on one element: its name, then each attribute in list order; for href-like
// names the value is built with entity references substituted (the final 1) before the script-link
// test.
std::optional<std::string_view> judge_element(xmlDocPtr doc, xmlNodePtr element) {
  if (svg::is_active_element_name(as_view(element->name))) return kScriptElement;
  for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
    const std::string_view name = as_view(attribute->name);
    if (svg::is_event_handler_name(name)) return kEventHandler;
    if (!svg::is_link_name(name)) continue;
    // xmlNodeListGetString allocates the value; the unique_ptr frees it with xmlFree on every
    // path, including the early return.
    std::unique_ptr<xmlChar, decltype(xmlFree)> value(xmlNodeListGetString(doc, attribute->children, 1), xmlFree);
    if (svg::is_script_link(as_view(value.get()))) return kScriptLink;
  }
  return std::nullopt;
}

// Walks the tree without recursion (entity content included, as it was expanded).
std::optional<std::string_view> judge_tree(xmlDocPtr doc) {
  xmlNodePtr node = doc->children;
  while (node) {
    if (node->type == XML_ELEMENT_NODE) {
      if (auto found = judge_element(doc, node)) return found;
      if (node->children) {
        node = node->children;
        continue;
      }
    }
    // With no sibling left, climb until an ancestor has one; reaching the document node, or no
    // parent, means the whole tree was walked.
    while (node && !node->next) {
      node = node->parent;
      if (node == nullptr || node->type == XML_DOCUMENT_NODE) return std::nullopt;
    }
    if (node) node = node->next;
  }
  return std::nullopt;
}

std::optional<std::string_view> judge_as_xml(std::string_view text) {
  initialise_libxml();
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
      xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr), xmlFreeParserCtxt);
  if (!context) return std::nullopt;
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                       XML_PARSE_IGNORE_ENC | XML_PARSE_NOCDATA);
  // The document as far as it is well formed: a browser shows (and runs) that part.
  constexpr std::size_t kPiece = 1 << 20;
  std::size_t offset = 0;
  do {
    const std::size_t size = std::min(kPiece, text.size() - offset);
    const bool last = offset + size == text.size();
    const int rc = xmlParseChunk(context.get(), text.data() + offset, static_cast<int>(size), last ? 1 : 0);
    offset += size;
    // Feeding stops at the first error that leaves the document not well formed; the tree built so
    // far is still judged.
    if (rc != 0 && !context->wellFormed) break;
  } while (offset < text.size());
  // The tree is taken out of the context and the context's pointer cleared, so freeing the context
  // leaves the tree alone.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(context->myDoc, xmlFreeDoc);
  context->myDoc = nullptr;
  if (!doc) return std::nullopt;
  return judge_tree(doc.get());
}

// Visitor for for_each_tag: keeps the first finding and then reports done, which ends the scan;
// names and values are cut from the text by offsets, values decoded before the script-link test.
class HtmlJudge final : public svg::TagVisitor {
 public:
  explicit HtmlJudge(std::string_view text) : text_(text) {}

  void tag(const svg::Tag& tag) override {
    if (!found_ && !tag.is_end && svg::is_active_element_name(tag.name)) found_ = kScriptElement;
  }

  void attribute(const svg::Tag&, const svg::Attribute& attribute) override {
    if (found_) return;
    const std::string_view name = text_.substr(attribute.name_start, attribute.name_end - attribute.name_start);
    if (svg::is_event_handler_name(name)) {
      found_ = kEventHandler;
    } else if (svg::is_link_name(name)) {
      const std::string_view raw = text_.substr(attribute.value_start, attribute.value_end - attribute.value_start);
      if (svg::is_script_link(svg::decode_attribute_value(raw))) found_ = kScriptLink;
    }
  }

  bool done() const override { return found_.has_value(); }
  std::optional<std::string_view> found() const { return found_; }

 private:
  std::string_view text_;
  std::optional<std::string_view> found_;
};

std::optional<std::string_view> judge_as_html(std::string_view text, svg::Reading reading) {
  HtmlJudge judge(text);
  svg::for_each_tag(text, reading, judge);
  return judge.found();
}

}  // namespace

std::optional<std::string> find_active_svg_content(std::string_view text) {
  for (auto reading : {svg::Reading::foreign, svg::Reading::html})
    if (auto found = judge_as_html(text, reading)) return std::string(*found);
  if (auto found = judge_as_xml(text)) return std::string(*found);
  return std::nullopt;
}

}  // namespace lumora
