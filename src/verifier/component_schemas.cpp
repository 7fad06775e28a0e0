/*
 * Holds the built-in JSON Schema text for each known component key and resolves a key to a parsed
 * schema. schema_for rebuilds the key-to-text map from the table and parses the chosen text on
 * every call, so nothing is cached and calls share no state.
 */
#include "verifier/component_schemas.h"

namespace lumora::verifier {

// The texts are static raw literals, so the string_views in this table and in maps built from it
// stay valid for the whole program. A key not listed here gets no schema, and validate_props then
// passes the block without reading its props.
const std::array<ComponentSchema, 11> component_schemas = {{
    {"lm-accordion",
     R"({"type":"object","required":["items"],"properties":{"items":{"type":"array","items":{"type":"object","required":["title","body"],"properties":{"title":{"type":"string"},"body":{"type":"string"}}}}}})"},
    {"lm-tabs",
     R"({"type":"object","required":["tabs"],"properties":{"tabs":{"type":"array","items":{"type":"object","required":["label","content"],"properties":{"label":{"type":"string"},"content":{"type":"string"}}}}}})"},
    {"lm-callout",
     R"({"type":"object","required":["type","body"],"properties":{"type":{"type":"string","enum":["info","warning","success","danger","tip"]},"body":{"type":"string"}}})"},
    {"lm-question",
     R"({"type":"object","required":["question","options","correctIndex"],"properties":{"question":{"type":"string"},"options":{"type":"array","items":{"type":"string"}},"correctIndex":{"type":"number"}}})"},
    {"lm-rating",
     R"({"type":"object","required":["score","maxScore"],"properties":{"score":{"type":"number"},"maxScore":{"type":"number"}}})"},
    {"lm-progress",
     R"({"type":"object","required":["value","max"],"properties":{"value":{"type":"number"},"max":{"type":"number"}}})"},
    {"lm-reveal",
     R"({"type":"object","required":["prompt","content"],"properties":{"prompt":{"type":"string"},"content":{"type":"string"}}})"},
    {"lm-timeline",
     R"({"type":"object","required":["items"],"properties":{"items":{"type":"array","items":{"type":"object","properties":{"date":{"type":"string"},"title":{"type":"string"},"body":{"type":"string"}}}}}})"},
    {"lm-cards",
     R"({"type":"object","required":["cards"],"properties":{"cards":{"type":"array","items":{"type":"object","properties":{"front":{"type":"string"},"back":{"type":"string"}}}}}})"},
    {"lm-image-block",
     R"({"type":"object","required":["body"],"properties":{"layout":{"type":"string"},"title":{"type":"string"},"body":{"type":"string"}}})"},
    {"lm-divider",
     R"({"type":"object","properties":{"label":{"type":"string"},"style":{"type":"string"}}})"},
}};

std::unordered_map<std::string, std::string_view> build_schema_map() {
  std::unordered_map<std::string, std::string_view> map;
  map.reserve(component_schemas.size());
  // With insert_or_assign, a duplicated key would resolve to its last row. The key is copied into
  // a std::string, while only a view of the schema text is stored.
  for (const auto& row : component_schemas) map.insert_or_assign(std::string(row.component_key), row.schema_text);
  return map;
}

std::optional<json> schema_for(std::string_view component_key) {
  const auto map = build_schema_map();
  const auto entry = map.find(std::string(component_key));
  if (entry == map.end()) return std::nullopt;
  auto schema = parse_json(entry->second);
  // A text that fails to parse is treated like a missing key, so that component's props would go
  // unchecked rather than fail.
  if (!schema) return std::nullopt;
  return std::move(*schema);
}

}  // namespace lumora::verifier
