#pragma once
// Block verification of a whole project.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> verify_project(CommandContext& call);

}  // namespace lumora::commands
