#pragma once
// An SVG text read as an XML tree (libxml2), filtered against the allow-list
// (svg_allow_list.h) and written back out.
//
// The reading loads nothing from outside (no DTD, no external entity, no network) and
// substitutes no entity into the tree. Entities the document declares for itself are
// resolved where the allow-list needs a value (attributes, namespace names, style text)
// only when their replacement text is plain text (no markup, no further reference), and
// only up to a budget in proportion to the text, so no declaration can make the reading
// grow without bound; any other reference is removed. A browser showing the stored file
// expands the same entities to the same text.
//
// Long texts are read in full: libxml2's own caps on lengths and depth are lifted, and
// the parse is bounded here instead, by a budget for its entity lookups and the caller's
// limit on depth. Neither libxml2's parse nor any walk of the tree recurses, so no
// nesting can exhaust the stack.
//
// Header kept free of lumora::Result so the fuzz target builds with any compiler.
// Each tree belongs to one thread at a time; libxml2 is initialised once, process-wide.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::svg {

// Readies libxml2 once for the process, with every load from outside refused; each
// reading calls it first.
void initialise_libxml();

struct XmlReading;

class XmlTree {
 public:
  // The tree of a well-formed document whose elements nest at most `max_depth` deep.
  static XmlReading read(std::string_view text, std::size_t max_depth);

  XmlTree(XmlTree&&) noexcept;
  XmlTree& operator=(XmlTree&&) noexcept;
  ~XmlTree();

  // Removes from the tree everything the allow-list does not keep, and notes what only
  // the written-out form repairs (declarations beyond plain entities, and CDATA sections
  // outside an SVG style element, which a page reads as markup where it reads HTML). True
  // when the tree, as written out, differs from the text.
  bool filter();

  // False once the filter removed the root element.
  bool has_root() const;

  // The qualified names of the elements in document order, ASCII letters lowered.
  std::vector<std::string> element_names() const;

  // The tree as XML: no declaration, no document type, no CDATA section; every
  // reference resolved; text and attribute values escaped.
  std::string serialise();

 private:
  struct State;
  explicit XmlTree(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

struct XmlReading {
  std::optional<XmlTree> tree;  // absent when the text is not a well-formed document,
  bool too_deep = false;        // or, when this is set, nests its elements deeper (the parse stopped there)
};

}  // namespace lumora::svg
