#pragma once
// UTF-8 checks and lossy conversion.

#include <string>
#include <string_view>

namespace lumora {

// Length of the valid UTF-8 sequence at the start of `text` (0 when invalid or empty).
std::size_t utf8_sequence_length(std::string_view text);

bool is_valid_utf8(std::string_view text);

// The text with every maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

}  // namespace lumora
