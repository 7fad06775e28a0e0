#pragma once
// The fixed table of course components whose block props carry a JSON Schema, and the
// lookup the schema stage of block verification uses.
//
// The schema texts are compact JSON Schema documents (draft 7 by default: they name no
// draft). They deliberately set no additionalProperties, limits or formats: props may hold
// properties a schema does not name, numbers need not be whole, strings and arrays may be
// empty.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/json.h"

namespace lumora::verifier {

struct ComponentSchema {
  std::string_view component_key;
  std::string_view schema_text;
};

extern const std::array<ComponentSchema, 11> component_schemas;

// A fresh map from component key to schema text, built in table order.
std::unordered_map<std::string, std::string_view> build_schema_map();

// The parsed schema of the component named exactly `component_key` (case-sensitive, no
// trimming), or none when the table has no such key. Built anew on every call; never fails.
std::optional<json> schema_for(std::string_view component_key);

}  // namespace lumora::verifier
