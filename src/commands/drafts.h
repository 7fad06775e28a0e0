#pragma once
// Learner drafts: unsubmitted code per run and block.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> save_draft(CommandContext& call);
Result<Reply> load_drafts(CommandContext& call);
Result<Reply> clear_drafts(CommandContext& call);
Result<Reply> prune_drafts(CommandContext& call);

}  // namespace lumora::commands
