#include "course/json_text.h"

namespace lumora {

namespace {

// The stored text as one JSON document. The parser would skip a leading byte order mark,
// but a mark is not whitespace: such a text is not JSON and goes out as a string.
Result<json> parse_stored(std::string_view stored) {
  if (stored.starts_with("\xEF\xBB\xBF")) return fail("a byte order mark is not JSON");
  return parse_json(stored);
}

}  // namespace

std::string json_text_from_value(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return dump_json(value);
}

std::string empty_json_object() { return "{}"; }

json json_text_to_json(std::string_view stored) {
  if (auto parsed = parse_stored(stored)) return std::move(*parsed);
  return json(std::string(stored));
}

std::string json_text_value(std::string_view stored) {
  if (auto parsed = parse_stored(stored)) return dump_json(*parsed);
  return json_quote(stored);
}

void write_json_text(std::string& output, std::string_view key, std::string_view stored) {
  output += json_quote(key);
  output += ':';
  output += json_text_value(stored);
}

}  // namespace lumora
