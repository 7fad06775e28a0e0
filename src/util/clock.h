#pragma once
// Wall-clock times as the records store them (UTC since the Unix epoch).

#include <cstdint>

namespace lumora {

// Whole seconds; any part of a second is dropped.
std::int64_t now_seconds();
// Milliseconds.
std::int64_t now_ms();

}  // namespace lumora
