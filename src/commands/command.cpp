/*
 * Gives the error text for a command this build does not provide.
 */
#include "commands/command.h"

#include <fmt/format.h>

namespace lumora {

Result<Reply> not_available(std::string_view command) {
  return fail(fmt::format("The command `{}` is not available in this build yet.", command));
}

}  // namespace lumora
