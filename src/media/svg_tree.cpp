#include "media/svg_tree.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "media/svg_allow_list.h"
#include "media/svg_markup.h"

namespace lumora::svg {

namespace {

// Longest replacement text of a declared entity that is resolved at all.
constexpr std::size_t kMaxEntityText = 4096;
// Resolved entity text allowed for the whole document, besides the document's own size.
constexpr std::size_t kEntityBudget = 1u << 20;

xmlParserInputPtr refuse_external_entity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

std::string_view as_view(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

struct DocFree {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

struct ParserFree {
  void operator()(xmlParserCtxtPtr parser) const { xmlFreeParserCtxt(parser); }
};

// The bounds of one parse, reached through the parser's private pointer.
//
// Entity lookups: with its caps lifted libxml2 expands nested references (and parameter
// entities) on every use, so a few declarations could make it work without end. Each
// lookup that an expansion makes in turn, and every parameter entity, costs the length
// of its replacement text; past the budget lookups fail, which ends the parse as not
// well-formed. A reference written in the content or an attribute is looked up without
// expansion and costs nothing.
//
// Depth: the parse stops at the first element nested deeper than the limit.
struct ParseBounds {
  std::size_t lookups_left = 0;
  bool lookups_spent = false;
  std::size_t depth = 0;
  std::size_t max_depth = 0;
  bool too_deep = false;
};

// A parser this reading did not set up has no bounds: it is stopped.
ParseBounds* bounds_of(xmlParserCtxtPtr parser) {
  auto* bounds = static_cast<ParseBounds*>(parser->_private);
  if (!bounds) xmlStopParser(parser);
  return bounds;
}

xmlEntityPtr budgeted_lookup(void* context, const xmlChar* name, bool parameter) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  ParseBounds* bounds = bounds_of(parser);
  if (!bounds) return nullptr;
  xmlEntityPtr entity = parameter ? xmlSAX2GetParameterEntity(context, name) : xmlSAX2GetEntity(context, name);
  if (!entity || (!parameter && parser->depth == 0)) return entity;
  const std::size_t cost = entity->length > 0 ? static_cast<std::size_t>(entity->length) : 1;
  if (bounds->lookups_spent || cost > bounds->lookups_left) {
    bounds->lookups_spent = true;
    xmlStopParser(parser);
    return nullptr;
  }
  bounds->lookups_left -= cost;
  return entity;
}

xmlEntityPtr budgeted_entity(void* context, const xmlChar* name) { return budgeted_lookup(context, name, false); }
xmlEntityPtr budgeted_parameter_entity(void* context, const xmlChar* name) {
  return budgeted_lookup(context, name, true);
}

void start_bounded_element(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                           int namespace_count, const xmlChar** namespaces, int attribute_count,
                           int defaulted_count, const xmlChar** attributes) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  ParseBounds* bounds = bounds_of(parser);
  if (!bounds) return;
  if (++bounds->depth > bounds->max_depth) {
    bounds->too_deep = true;
    xmlStopParser(parser);
    return;
  }
  xmlSAX2StartElementNs(context, local, prefix, uri, namespace_count, namespaces, attribute_count, defaulted_count,
                        attributes);
}

void end_bounded_element(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
  if (ParseBounds* bounds = bounds_of(static_cast<xmlParserCtxtPtr>(context))) --bounds->depth;
  xmlSAX2EndElementNs(context, local, prefix, uri);
}

// Visits the nodes under `top` in document order without recursion: enter(node) for each,
// and when it answers true for an element with children, those children, then
// leave(element).
template <class Enter, class Leave>
void walk_tree(xmlNodePtr top, Enter enter, Leave leave) {
  xmlNodePtr node = top->children;
  while (node) {
    if (enter(node) && node->type == XML_ELEMENT_NODE && node->children) {
      node = node->children;
      continue;
    }
    while (!node->next) {
      node = node->parent;
      if (!node || node == top) return;
      leave(node);
    }
    node = node->next;
  }
}

void remove_node(xmlNodePtr node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

bool is_abrupt_comment(std::string_view content) {
  // "<!-->" and "<!--->" end a comment at once in HTML, and what follows becomes markup.
  return content.starts_with('>') || content.starts_with("->");
}

// Runs between the characters to escape are copied whole: large texts are written out at
// the speed of a copy.
void escape_into(std::string& out, std::string_view text, bool in_attribute) {
  const std::string_view special = in_attribute ? std::string_view("&<>\"\t\n\r") : std::string_view("&<>\r");
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find_first_of(special, from);
    out.append(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return;
    switch (text[at]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      default: out += "&#13;"; break;
    }
    from = at + 1;
  }
}

std::string qualified_name(const xmlNs* ns, const xmlChar* name) {
  std::string out;
  if (ns && ns->prefix) {
    out = as_view(ns->prefix);
    out += ':';
  }
  out += as_view(name);
  return out;
}

}  // namespace

void initialise_libxml() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // Nothing a document names (DTDs, external entities) is ever read from disk or network.
    xmlSetExternalEntityLoader(refuse_external_entity);
  });
}

struct XmlTree::State {
  std::unique_ptr<xmlDoc, DocFree> doc;
  std::size_t document_size = 0;
  std::size_t budget = 0;  // what is left of the entity budget in the current walk
  bool rewritten = false;
  std::unordered_map<const xmlNs*, std::pair<std::string, Space>> namespaces;
  // Scratch space of trim_element.
  std::vector<xmlAttrPtr> attributes;
  std::vector<std::string> storage;
  std::vector<AttributeView> views;
  std::vector<bool> resolvable;
  Verdict verdict;

  // The plain replacement text of a declared entity within the budget, or absent.
  std::optional<std::string_view> entity_text(const xmlChar* name) {
    const xmlEntity* entity = xmlGetDocEntity(doc.get(), name);
    if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY) return std::nullopt;
    const std::string_view text = as_view(entity->content);
    if (text.size() > kMaxEntityText || text.find_first_of("<&") != std::string_view::npos) return std::nullopt;
    if (text.size() > budget) return std::nullopt;
    budget -= text.size();
    return text;
  }

  // Text and references of a node list (an attribute's value, an element's text),
  // references resolved; absent when one cannot be.
  std::optional<std::string> text_of(xmlNodePtr list) {
    std::string out;
    for (xmlNodePtr node = list; node; node = node->next) {
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        out += as_view(node->content);
      } else if (node->type == XML_ENTITY_REF_NODE) {
        const auto text = entity_text(node->name);
        if (!text) return std::nullopt;
        out += *text;
      }
    }
    return out;
  }

  // A namespace name as a browser reads it, with the document's plain entities resolved
  // (libxml2 keeps references there as written).
  std::string namespace_name(const xmlNs* ns) {
    const std::string_view href = ns ? as_view(ns->href) : std::string_view();
    if (href.find('&') == std::string_view::npos) return std::string(href);
    std::string out;
    for (std::size_t k = 0; k < href.size();) {
      const std::size_t semicolon = href.find(';', k);
      if (href[k] != '&' || semicolon == std::string_view::npos) {
        out += href[k++];
        continue;
      }
      const std::string name(href.substr(k + 1, semicolon - k - 1));
      const auto text = entity_text(reinterpret_cast<const xmlChar*>(name.c_str()));
      // An unresolvable name stands for a namespace no reading gives meaning to, and only
      // the written-out form says so to a browser.
      if (!text) rewritten = true;
      out += text ? *text : std::string_view("urn:unresolved");
      k = semicolon + 1;
    }
    return out;
  }

  // A document type may declare plain entities and nothing else.
  void judge_document_type(xmlDtdPtr dtd) {
    for (xmlNodePtr declaration = dtd->children; declaration; declaration = declaration->next) {
      if (declaration->type != XML_ENTITY_DECL) {
        rewritten = true;
        continue;
      }
      const auto* entity = reinterpret_cast<const xmlEntity*>(declaration);
      const std::string_view text = as_view(entity->content);
      if (entity->etype != XML_INTERNAL_GENERAL_ENTITY || text.size() > kMaxEntityText ||
          text.find_first_of("<&") != std::string_view::npos)
        rewritten = true;
    }
  }

  // A declaration's name and what the allow-list makes of it, resolved once, so that
  // the written-out form declares what was judged.
  const std::pair<std::string, Space>& judged_namespace(const xmlNs* ns) {
    auto [known, inserted] = namespaces.try_emplace(ns);
    if (inserted) {
      known->second.first = namespace_name(ns);
      known->second.second = space_of(known->second.first);
    }
    return known->second;
  }

  Space space_of_namespace(const xmlNs* ns) { return ns ? judged_namespace(ns).second : Space::svg; }

  // A value for the allow-list: the text node itself in the common case, else the
  // resolved text in `spare`; absent when a reference cannot be resolved.
  std::optional<std::string_view> value_of(xmlNodePtr list, std::string& spare) {
    if (!list) return std::string_view();
    if (!list->next && list->type == XML_TEXT_NODE) return as_view(list->content);
    auto text = text_of(list);
    if (!text) return std::nullopt;
    spare = std::move(*text);
    return std::string_view(spare);
  }

  // How the children of an element that stays are filtered.
  struct Kept {
    bool text_only = false;
    bool is_style = false;
  };

  // Absent when the element goes. Its attributes are judged and dropped before its
  // children are walked, so the scratch space serves every element in turn.
  std::optional<Kept> trim_element(xmlNodePtr element) {
    attributes.clear();
    views.clear();
    resolvable.clear();
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
      attributes.push_back(attribute);
    if (storage.size() < attributes.size()) storage.resize(attributes.size());
    for (std::size_t k = 0; k < attributes.size(); ++k) {
      const xmlAttrPtr attribute = attributes[k];
      const auto value = value_of(attribute->children, storage[k]);
      resolvable.push_back(value.has_value());
      views.push_back({space_of_namespace(attribute->ns),
                       attribute->ns ? as_view(attribute->ns->prefix) : std::string_view(), as_view(attribute->name),
                       value.value_or(std::string_view())});
    }
    const ElementView view{space_of_namespace(element->ns),
                           element->ns ? as_view(element->ns->prefix) : std::string_view(), as_view(element->name),
                           views};
    judge_element(view, verdict);
    if (!verdict.keep_element) return std::nullopt;
    for (std::size_t k = 0; k < attributes.size(); ++k) {
      if (verdict.keep_attribute[k] && resolvable[k]) continue;
      xmlRemoveProp(attributes[k]);
      rewritten = true;
    }

    const bool is_style = view.space == Space::svg && lowered(as_view(element->name)) == "style";
    return Kept{holds_text_only(view) || is_style, is_style};
  }

  void remove(xmlNodePtr node) {
    remove_node(node);
    rewritten = true;
  }

  // An element whose children are being filtered.
  struct Level {
    xmlNodePtr parent = nullptr;
    xmlNodePtr next = nullptr;  // the child to filter next
    Kept kept;
  };

  void filter_tree(xmlNodePtr top) {
    std::vector<Level> levels{{top, top->children, {}}};
    while (!levels.empty()) {
      Level& level = levels.back();
      const xmlNodePtr node = level.next;
      if (!node) {
        const Level done = level;
        levels.pop_back();
        // A style sheet is judged once its text is all that is left inside it.
        if (done.kept.is_style) {
          const auto css = text_of(done.parent->children);
          if (!css || !is_safe_css(*css)) remove(done.parent);
        }
        continue;
      }
      level.next = node->next;
      bool keep = true;
      switch (node->type) {
        case XML_ELEMENT_NODE:
          if (level.kept.text_only) {
            keep = false;
          } else if (const auto kept = trim_element(node)) {
            levels.push_back({node, node->children, *kept});
            continue;
          } else {
            keep = false;
          }
          break;
        case XML_TEXT_NODE:
          break;
        case XML_CDATA_SECTION_NODE:
          // Written out as escaped text everywhere but in a style sheet: where a page reads
          // HTML (inside desc or title, whatever the case of their names) "<![CDATA["
          // opens a comment that ends at the first ">", and what follows is markup.
          if (!level.kept.is_style) rewritten = true;
          break;
        case XML_ENTITY_REF_NODE:
          keep = entity_text(node->name).has_value();
          break;
        case XML_COMMENT_NODE:
          keep = !is_abrupt_comment(as_view(node->content));
          break;
        case XML_DTD_NODE:
          judge_document_type(reinterpret_cast<xmlDtdPtr>(node));
          break;
        default:  // processing instructions (xml-stylesheet among them), and anything else
          keep = false;
      }
      if (!keep) remove(node);
    }
  }

  // An element's start tag; false when it is also its end ("/>").
  bool write_start_tag(xmlNodePtr element, std::string& out) {
    out += '<';
    out += qualified_name(element->ns, element->name);
    for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) {
      out += ns->prefix ? " xmlns:" : " xmlns";
      out += as_view(ns->prefix);
      out += "=\"";
      escape_into(out, judged_namespace(ns).first, true);
      out += '"';
    }
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
      out += ' ';
      out += qualified_name(attribute->ns, attribute->name);
      out += "=\"";
      escape_into(out, text_of(attribute->children).value_or(std::string()), true);
      out += '"';
    }
    if (!element->children) {
      out += "/>";
      return false;
    }
    out += '>';
    return true;
  }

  void write_node(xmlNodePtr node, std::string& out) {
    switch (node->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        escape_into(out, as_view(node->content), false);
        break;
      case XML_ENTITY_REF_NODE:
        if (const auto text = entity_text(node->name)) escape_into(out, *text, false);
        break;
      case XML_COMMENT_NODE:
        out += "<!--";
        out += as_view(node->content);
        out += "-->";
        break;
      default:
        break;
    }
  }
};

XmlTree::XmlTree(std::unique_ptr<State> state) : state_(std::move(state)) {}
XmlTree::XmlTree(XmlTree&&) noexcept = default;
XmlTree& XmlTree::operator=(XmlTree&&) noexcept = default;
XmlTree::~XmlTree() = default;

XmlReading XmlTree::read(std::string_view text, std::size_t max_depth) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  initialise_libxml();
  const std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
  if (!parser) return {};
  ParseBounds bounds{.lookups_left = text.size() + kEntityBudget, .max_depth = max_depth};
  parser->_private = &bounds;
  parser->sax->getEntity = budgeted_entity;
  parser->sax->getParameterEntity = budgeted_parameter_entity;
  parser->sax->startElementNs = start_bounded_element;
  parser->sax->endElementNs = end_bounded_element;
  // The bytes are UTF-8 whatever the declaration says; the intake refuses a declaration
  // of another encoding.
  std::unique_ptr<xmlDoc, DocFree> doc(
      xmlCtxtReadMemory(parser.get(), text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE));
  if (bounds.too_deep) return {std::nullopt, true};
  if (!doc || bounds.lookups_spent) return {};
  auto state = std::make_unique<State>();
  state->doc = std::move(doc);
  state->document_size = text.size();
  return {XmlTree(std::move(state)), false};
}

bool XmlTree::filter() {
  state_->budget = state_->document_size + kEntityBudget;
  state_->filter_tree(reinterpret_cast<xmlNodePtr>(state_->doc.get()));
  return state_->rewritten;
}

bool XmlTree::has_root() const { return xmlDocGetRootElement(state_->doc.get()) != nullptr; }

std::vector<std::string> XmlTree::element_names() const {
  std::vector<std::string> names;
  walk_tree(
      reinterpret_cast<xmlNodePtr>(state_->doc.get()),
      [&](xmlNodePtr node) {
        if (node->type != XML_ELEMENT_NODE) return false;
        names.push_back(lowered(qualified_name(node->ns, node->name)));
        return true;
      },
      [](xmlNodePtr) {});
  return names;
}

std::string XmlTree::serialise() {
  state_->budget = state_->document_size + kEntityBudget;
  std::string out;
  out.reserve(state_->document_size);
  walk_tree(
      reinterpret_cast<xmlNodePtr>(state_->doc.get()),
      [&](xmlNodePtr node) {
        if (node->type == XML_ELEMENT_NODE) return state_->write_start_tag(node, out);
        state_->write_node(node, out);
        return false;
      },
      [&](xmlNodePtr element) {
        out += "</";
        out += qualified_name(element->ns, element->name);
        out += '>';
      });
  return out;
}

}  // namespace lumora::svg
