/*
 * Turns a JsonSyntax kind into the text the argument scan reports: what() gives each kind a fixed
 * phrase, only too_deep folds in the depth limit, and json_syntax_text adds the byte offset.
 */
#include "util/json_tokenizer.h"

#include <fmt/format.h>

namespace lumora {

namespace {

std::string what(JsonSyntax kind, int max_depth) {
  switch (kind) {
    case JsonSyntax::none:
      return "no error";
    case JsonSyntax::expected_value:
      return "expected value";
    case JsonSyntax::expected_string:
      return "expected a string";
    case JsonSyntax::expected_colon:
      return "expected `:`";
    case JsonSyntax::expected_comma_or_brace:
      return "expected `,` or `}`";
    case JsonSyntax::expected_comma_or_bracket:
      return "expected `,` or `]`";
    case JsonSyntax::invalid_number:
      return "invalid number";
    case JsonSyntax::invalid_escape:
      return "invalid escape";
    case JsonSyntax::control_character:
      return "control character in string";
    case JsonSyntax::unterminated_string:
      return "unterminated string";
    case JsonSyntax::too_deep:
      // With a limit of 64 this reads "recursion limit exceeded: more than 64 nested arrays or
      // objects".
      return fmt::format("recursion limit exceeded: more than {} nested arrays or objects", max_depth);
    case JsonSyntax::trailing_characters:
      return "trailing characters";
    case JsonSyntax::invalid_unicode:
      return "string is not Unicode text";
    case JsonSyntax::outside_rules:
      return "value not in the form these rules take";
  }
  // Reached only by a value outside the named enumerators, since each named kind returns inside
  // the switch.
  return "unknown error";
}

}  // namespace

std::string json_syntax_text(JsonSyntax kind, std::size_t offset, int max_depth) {
  // For example, expected_colon at offset 12 gives "expected `:` at offset 12".
  return fmt::format("{} at offset {}", what(kind, max_depth), offset);
}

}  // namespace lumora
