#pragma once
// Finding where a text stops being plain printable ASCII, 16 bytes at a time: the JSON
// writers copy such runs as they are, because no byte in them needs an escape or a
// UTF-8 check.

#include <cstddef>
#include <string_view>

namespace lumora {

// The index of the first byte at or after `from` that is a control character (below 0x20),
// a quote, a backslash or not ASCII (0x80 and above); text.size() when there is none.
std::size_t end_of_plain_ascii(std::string_view text, std::size_t from = 0);

}  // namespace lumora
