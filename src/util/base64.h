#pragma once
// Standard base64 (RFC 4648, with padding).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumora {

std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

}  // namespace lumora
