#pragma once
// Fast paths of the record writers: texts and JSON-text fields that are already in the form
// the full rules would write are copied as they are. Each fast path answers exactly what
// its full rule answers; a text it is not sure of goes to the full rule.

#include <string>
#include <string_view>

namespace lumora {

// True when `text` is one JSON document that the JSON-text output rule would write back as
// exactly these bytes: no blank outside strings, object keys strictly ascending, integers
// in their shortest form and within 64 bits, strings of valid UTF-8 with the writer's own
// escapes. Conservative: a few texts that would come back unchanged (fractions, exponents,
// \u escapes, escaped keys, very deep nesting) answer false as well.
bool is_compact_json_text(std::string_view text);

// Appends the embedded value of a stored JSON-text, as json_text_value (course/json_text.h).
void append_json_text_value(std::string& out, std::string_view stored);

// Appends `text` as a JSON string literal, as json_quote (util/json.h).
void append_json_string(std::string& out, std::string_view text);

}  // namespace lumora
