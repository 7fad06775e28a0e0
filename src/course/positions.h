#pragma once
// Position arithmetic of sibling lists. Positions are 64-bit signed integers; a list whose
// highest position is already the largest value has no place left at its end, and asking
// for one is an error rather than a wrap-around to the front.

#include <cstdint>

#include "util/result.h"

namespace lumora {

// The position that follows `highest`, or an error text when there is none.
Result<std::int64_t> position_after(std::int64_t highest);

}  // namespace lumora
