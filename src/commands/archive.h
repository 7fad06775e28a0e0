#pragma once
// Project archives and text exports placed by the user.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> save_archive(CommandContext& call);
Result<Reply> save_text(CommandContext& call);
Result<Reply> open_archive(CommandContext& call);

}  // namespace lumora::commands
