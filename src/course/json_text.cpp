/*
 * Converts JSON-text fields between stored text and JSON values. A stored text parses back to its
 * value or, failing that, becomes a JSON string.
 */
#include "course/json_text.h"

namespace lumora {

std::string json_text_from_value(const json& value) {
  // A string is kept as its own text, unquoted.
  if (value.is_string()) return value.get<std::string>();
  return dump_json(value);
}

std::string empty_json_object() { return "{}"; }

json json_text_to_json(std::string_view stored) {
  if (auto parsed = parse_json(stored)) return std::move(*parsed);
  return json(std::string(stored));
}

std::string json_text_value(std::string_view stored) {
  if (auto parsed = parse_json(stored)) return dump_json(*parsed);
  return json_quote(stored);
}

}  // namespace lumora
