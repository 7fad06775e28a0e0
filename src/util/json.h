#pragma once
// JSON helpers shared by every layer.
//
// nlohmann::json keeps object keys in ascending byte order, which is the order in which
// the program writes every JSON value that is not a record. Everything that comes in is
// parsed with a nesting limit so that no input can exhaust the stack.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace lumora {

using json = nlohmann::json;

inline constexpr int kMaxJsonDepth = 128;

// Parses one JSON document (surrounding whitespace allowed; a byte order mark and a NUL byte
// anywhere refused) with at most kMaxJsonDepth nested arrays or objects. The whole text is
// read: nothing after the value but whitespace. The error is the parser's description.
Result<json> parse_json(std::string_view text);

// Compact text with keys in ascending byte order; invalid UTF-8 in strings becomes U+FFFD.
std::string dump_json(const json& value);
// Appends the same text as dump_json to `out`, without an intermediate copy (for large bodies).
void append_json(std::string& out, const json& value);
// The length of dump_json(value), counted without building the text.
std::size_t json_text_size(const json& value);

// A JSON string literal for text (quotes and escapes included).
std::string json_quote(std::string_view text);

// Describes a value the way the argument errors name what they found:
// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"a\"",
// "sequence", "map".
std::string describe_unexpected(const json& value);

// "invalid type: {found}, expected {expected}"
std::string invalid_type(const json& found, std::string_view expected);

// "invalid value: {found}, expected {expected}"
std::string invalid_value(const json& found, std::string_view expected);

}  // namespace lumora
