#pragma once
// A one-pass scanner over a JSON object's top level. It finds each member's key and the
// exact text of its value without building a tree, so a command can parse only the
// arguments it takes, and a huge byte array can be decoded straight into a buffer.
//
// What the scan keeps is bounded by the text for any text: the members are recorded as a
// packed run of lengths (a few bytes for a short member, never more than three for each of
// its characters), and every top-level plain byte array is decoded into one buffer shared
// by all of them, which holds at most half the text. An object of many small members thus
// costs little more than its text; the price is that finding a key walks the members.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "util/byte_buffer.h"
#include "util/result.h"

namespace lumora {

// One member, viewed in the scanned text and the scan's buffers; valid while the
// ScannedObject and the text live.
struct JsonMember {
  std::string_view key;         // decoded
  std::string_view value_text;  // as written
  // The value decoded while it was scanned, when it is a plain byte array
  // (util/plain_byte_array.h): a `bytes` argument is then read once, never walked again.
  std::optional<std::span<const std::uint8_t>> bytes;
};

class ScannedObject {
 public:
  class Iterator;

  bool is_object() const { return is_object_; }  // false for any other top-level JSON value
  std::size_t size() const { return count_; }

  // The members in text order; a repeated key appears each time.
  Iterator begin() const;
  std::default_sentinel_t end() const { return {}; }

  // The last member named `key`, as a parsed object keeps it, or nothing.
  std::optional<JsonMember> find(std::string_view key) const;

 private:
  friend class JsonObjectScanner;

  std::string_view text_;
  bool is_object_ = false;
  std::size_t count_ = 0;
  // Per member, each a variable-length number: the blanks and separators before its key, its
  // key's quoted length, its decoded key (0 when that is the text between the quotes,
  // otherwise the length plus one and then the key itself), the characters between key and
  // value, the value's length, and its decoded bytes (0 when it was not decoded, otherwise
  // the count plus one, taken in order from `decoded_`).
  std::vector<std::uint8_t> packed_;
  ByteBuffer decoded_;
};

class ScannedObject::Iterator {
 public:
  using value_type = JsonMember;
  using difference_type = std::ptrdiff_t;

  const JsonMember& operator*() const { return member_; }
  const JsonMember* operator->() const { return &member_; }
  Iterator& operator++();
  void operator++(int) { ++*this; }
  bool operator==(std::default_sentinel_t) const { return at_end_; }

 private:
  friend class ScannedObject;
  explicit Iterator(const ScannedObject& object);

  const ScannedObject* object_;
  const std::uint8_t* next_;  // in packed_
  std::size_t text_offset_ = 0;
  std::size_t decoded_offset_ = 0;
  JsonMember member_;
  bool at_end_ = false;
};

// Checks the whole text's syntax (nesting limited to kMaxJsonDepth) and returns the
// top-level members, which point into `text`. Keys are decoded; value texts are left as
// written, and top-level plain byte arrays are decoded as well.
Result<ScannedObject> scan_json_object(std::string_view text);

// The texts of the elements of a JSON array, in order, without the blanks around them, so
// that a long list can be read one element at a time instead of as one tree.
// REQUIRES: `array` is one well-formed JSON array, as every value of a scanned object is.
std::vector<std::string_view> json_array_elements(std::string_view array);

}  // namespace lumora
