#pragma once
// Decodes the JSON text of a byte array in the one form the front end writes: integers
// 0..255 in plain digits (no sign, fraction, exponent or leading zero), blanks allowed.
// The text is read once, and the bytes go straight into one buffer allocated up front for
// the most elements the rest of the text could hold (util/byte_buffer.h).
//
// Anything else (another value, another number form, a syntax error) answers nothing: the
// caller then validates the value the general way, which also finds its error text. So a
// text is decoded here exactly when it is a well-formed array of integers from 0 to 255
// written without "-0" and without fraction or exponent.

#include <cstddef>
#include <optional>
#include <string_view>

#include "util/byte_buffer.h"

namespace lumora {

struct PlainByteArray {
  ByteBuffer bytes;
  std::size_t end = 0;  // offset in the text just after the closing ']'
};

// REQUIRES: text[start] == '['.
std::optional<PlainByteArray> decode_plain_byte_array(std::string_view text, std::size_t start);

}  // namespace lumora
