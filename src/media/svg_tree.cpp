#include "media/svg_tree.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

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

void remove_node(xmlNodePtr node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

bool is_abrupt_comment(std::string_view content) {
  // "<!-->" and "<!--->" end a comment at once in HTML, and what follows becomes markup.
  return content.starts_with('>') || content.starts_with("->");
}

void escape_into(std::string& out, std::string_view text, bool in_attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += in_attribute ? "&quot;" : "\""; break;
      case '\t': out += in_attribute ? "&#9;" : "\t"; break;
      case '\n': out += in_attribute ? "&#10;" : "\n"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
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
  // Scratch space of filter_element.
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

  // False when the element goes. Its attributes are judged and dropped before its
  // children are walked, so the scratch space serves every level in turn.
  bool filter_element(xmlNodePtr element) {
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
    if (!verdict.keep_element) return false;
    for (std::size_t k = 0; k < attributes.size(); ++k) {
      if (verdict.keep_attribute[k] && resolvable[k]) continue;
      xmlRemoveProp(attributes[k]);
      rewritten = true;
    }

    const bool is_style = view.space == Space::svg && lowered(as_view(element->name)) == "style";
    filter_children(element, holds_text_only(view) || is_style);
    if (is_style) {
      const auto css = text_of(element->children);
      if (!css || !is_safe_css(*css)) return false;
    }
    return true;
  }

  void filter_children(xmlNodePtr parent, bool text_only) {
    xmlNodePtr next = nullptr;
    for (xmlNodePtr node = parent->children; node; node = next) {
      next = node->next;
      bool keep = true;
      switch (node->type) {
        case XML_ELEMENT_NODE:
          keep = !text_only && filter_element(node);
          break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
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
      if (!keep) {
        remove_node(node);
        rewritten = true;
      }
    }
  }

  void collect_names(xmlNodePtr parent, std::vector<std::string>& out) const {
    for (xmlNodePtr node = parent->children; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      out.push_back(lowered(qualified_name(node->ns, node->name)));
      collect_names(node, out);
    }
  }

  void write_children(xmlNodePtr parent, std::string& out) {
    for (xmlNodePtr node = parent->children; node; node = node->next) {
      switch (node->type) {
        case XML_ELEMENT_NODE:
          write_element(node, out);
          break;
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
  }

  void write_element(xmlNodePtr element, std::string& out) {
    const std::string name = qualified_name(element->ns, element->name);
    out += '<';
    out += name;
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
      return;
    }
    out += '>';
    write_children(element, out);
    out += "</";
    out += name;
    out += '>';
  }
};

XmlTree::XmlTree(std::unique_ptr<State> state) : state_(std::move(state)) {}
XmlTree::XmlTree(XmlTree&&) noexcept = default;
XmlTree& XmlTree::operator=(XmlTree&&) noexcept = default;
XmlTree::~XmlTree() = default;

std::optional<XmlTree> XmlTree::parse(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  initialise_libxml();
  // The bytes are UTF-8 whatever the declaration says; the intake refuses a declaration
  // of another encoding.
  std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) return std::nullopt;
  auto state = std::make_unique<State>();
  state->doc = std::move(doc);
  state->document_size = text.size();
  return XmlTree(std::move(state));
}

bool XmlTree::filter() {
  state_->budget = state_->document_size + kEntityBudget;
  state_->filter_children(reinterpret_cast<xmlNodePtr>(state_->doc.get()), false);
  return state_->rewritten;
}

bool XmlTree::has_root() const { return xmlDocGetRootElement(state_->doc.get()) != nullptr; }

std::vector<std::string> XmlTree::element_names() const {
  std::vector<std::string> names;
  state_->collect_names(reinterpret_cast<xmlNodePtr>(state_->doc.get()), names);
  return names;
}

std::string XmlTree::serialise() {
  state_->budget = state_->document_size + kEntityBudget;
  std::string out;
  state_->write_children(reinterpret_cast<xmlNodePtr>(state_->doc.get()), out);
  return out;
}

}  // namespace lumora::svg
