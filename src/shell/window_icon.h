#pragma once
// The window icon: one 16 x 16 picture, 1,024 bytes of RGBA values row by row.

#include <cstdint>
#include <span>

namespace lumora::shell {

inline constexpr int kWindowIconSize = 16;

std::span<const std::uint8_t> window_icon_rgba();

}  // namespace lumora::shell
