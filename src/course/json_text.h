#pragma once
// JSON-text fields: free-form JSON kept as text in a column.
//
// Coming in, a JSON string is stored as its text, unchanged and unchecked; any other value
// as its compact JSON text with object keys in ascending order. Going out, a stored text
// that parses as one JSON document (nesting up to 128) is embedded as that value, compact
// and with sorted keys; any other text is written as a JSON string. A text holding a NUL
// byte never parses (JSON has no raw NUL), so it always goes out as a JSON string.

#include <string>
#include <string_view>

#include "util/json.h"

namespace lumora {

std::string json_text_from_value(const json& value);

// "{}": the value of a JSON-text field whose key is absent.
std::string empty_json_object();

// The stored JSON-text as a JSON value: the parsed document, or the text as a JSON string.
json json_text_to_json(std::string_view stored);

// The embedded value of a stored JSON-text: the value itself (compact, sorted) or the
// text as a JSON string.
std::string json_text_value(std::string_view stored);

}  // namespace lumora
