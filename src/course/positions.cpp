/*
 * Gives the position after a list's highest, refusing rather than overflowing.
 */
#include "course/positions.h"

#include <limits>

#include <fmt/format.h>

namespace lumora {

Result<std::int64_t> position_after(std::int64_t highest) {
  // At the int64 maximum, adding one would overflow a signed integer, so this case fails instead.
  if (highest == std::numeric_limits<std::int64_t>::max())
    return fail(fmt::format("There is no position left after {}: the list is already at the largest position.",
                            highest));
  return highest + 1;
}

}  // namespace lumora
