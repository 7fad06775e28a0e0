/*
 * Declares the five subsection command handlers (list, create, update, delete and reorder), each
 * taking one call's context.
 */
#pragma once
// Subsection commands.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> list_subsections(CommandContext& call);
Result<Reply> create_subsection(CommandContext& call);
Result<Reply> update_subsection(CommandContext& call);
Result<Reply> delete_subsection(CommandContext& call);
Result<Reply> reorder_subsections(CommandContext& call);

}  // namespace lumora::commands
