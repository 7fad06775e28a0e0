#pragma once
// Standard base64 decoding (RFC 4648, with padding), for the driver's raw byte bodies; the
// program itself only ever encodes.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lumora {

// Nothing when the text is not valid padded base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace lumora
