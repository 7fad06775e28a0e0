#pragma once
// Decodes the JSON text of a byte array in the one form the front end writes: integers
// 0..255 in plain digits (no sign, fraction, exponent or leading zero), blanks allowed.
// The text is read once, and the bytes go straight into the caller's buffer.
//
// Anything else (another value, another number form, a syntax error) answers nothing: the
// caller then validates the value the general way, which also finds its error text. So a
// text is decoded here exactly when it is a well-formed array of integers from 0 to 255
// written without "-0" and without fraction or exponent.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumora {

struct PlainByteArray {
  std::size_t size = 0;  // the bytes written to the buffer
  std::size_t end = 0;   // offset in the text just after the closing ']'
};

// Every element takes at least two characters of the text, its digit and a separator, so
// `out` needs room for (text.size() - start) / 2 + 1 bytes; on a refusal some of them may
// have been written.
// REQUIRES: text[start] == '['; `out` has that room.
std::optional<PlainByteArray> decode_plain_byte_array(std::string_view text, std::size_t start, std::uint8_t* out);

// Where the array at `start` ends (just after its ']') when it is a plain byte array, found
// as fast as it is decoded, with nothing written: the quick way past a nested one.
// REQUIRES: text[start] == '['.
std::optional<std::size_t> plain_byte_array_end(std::string_view text, std::size_t start);

}  // namespace lumora
