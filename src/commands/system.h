#pragma once
// What the program runs on.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> get_system_info(CommandContext& call);

}  // namespace lumora::commands
