/*
 * Trims leading and trailing Unicode White_Space with ICU and returns a view into the caller's own
 * text.
 */
#include "util/unicode_space.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace lumora {

std::string_view trim_unicode_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    // A negative c marks an invalid sequence, which stops trimming just as a non-space character
    // would.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    // Back to the lead byte of the last character, then decode it forwards.
    int32_t previous = end - 1;
    while (previous > start && U8_IS_TRAIL(bytes[previous])) --previous;
    int32_t next = previous;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    // If the decoded character does not end exactly at end, the tail is not one well-formed
    // character and trimming stops there.
    if (c < 0 || next != end || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace lumora
