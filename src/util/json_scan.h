#pragma once
// A one-pass scanner over a JSON object's top level. It finds each member's key and the
// exact text of its value without building a tree, so a command can parse only the
// arguments it takes, and a huge byte array can be decoded straight into a buffer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/byte_buffer.h"
#include "util/result.h"

namespace lumora {

struct JsonMember {
  std::string key;
  std::string_view value_text;  // points into the scanned text
  // The value decoded while it was scanned, when it is a plain byte array
  // (util/plain_byte_array.h): a `bytes` argument is then read once, never walked again.
  std::optional<ByteBuffer> bytes;
};

struct ScannedObject {
  bool is_object = false;           // false for any other top-level JSON value
  std::vector<JsonMember> members;  // in text order; a repeated key appears twice
};

// Checks the whole text's syntax (nesting limited to kMaxJsonDepth) and returns the
// top-level members. Keys are decoded; value texts are left as written, and top-level
// plain byte arrays are decoded as well.
Result<ScannedObject> scan_json_object(std::string_view text);

// The texts of the elements of a JSON array, in order, without the blanks around them, so
// that a long list can be read one element at a time instead of as one tree.
// REQUIRES: `array` is one well-formed JSON array, as every value of a scanned object is.
std::vector<std::string_view> json_array_elements(std::string_view array);

}  // namespace lumora
