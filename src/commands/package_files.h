#pragma once
// Exported package files on the user's disk.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> reveal_in_folder(CommandContext& call);
Result<Reply> save_export(CommandContext& call);

}  // namespace lumora::commands
