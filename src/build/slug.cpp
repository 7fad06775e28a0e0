/*
 * Walks the name one UTF-8 sequence at a time with ICU. Kept characters are copied with their
 * bytes unchanged, and one "-" is written for each other character.
 */
#include "build/slug.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace lumora {

namespace {

bool is_kept(UChar32 c) {
  if (c == '_') return true;
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto category = static_cast<UCharCategory>(u_charType(c));
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

}  // namespace

std::string slugify(std::string_view name) {
  std::string slug;
  slug.reserve(name.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<int32_t>(name.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t start = offset;
    UChar32 c = 0;
    // U8_NEXT moves offset past the sequence and sets c negative for an ill-formed one, so each
    // ill-formed sequence yields one "-".
    U8_NEXT(bytes, offset, length, c);
    if (c >= 0 && is_kept(c))
      slug.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    else
      slug += '-';
  }
  return slug;
}

}  // namespace lumora
