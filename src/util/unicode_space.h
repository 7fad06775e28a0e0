#pragma once
// Trimming by the Unicode White_Space property (ICU).

#include <string_view>

namespace lumora {

// `text` without leading and trailing White_Space characters. REQUIRES: valid UTF-8
// (an invalid sequence counts as a non-space character).
std::string_view trim_unicode_space(std::string_view text);

}  // namespace lumora
