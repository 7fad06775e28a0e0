#pragma once
// The file-name form of a project's name.

#include <string>
#include <string_view>

namespace lumora {

// Every character that is a letter or digit in the Unicode sense (the Alphabetic property,
// or general category Nd, Nl or No) or "_" is kept; every other character, and every
// invalid UTF-8 sequence, becomes one "-". No trimming, collapsing or change of case, so
// the result never holds a path separator.
std::string slugify(std::string_view name);

}  // namespace lumora
