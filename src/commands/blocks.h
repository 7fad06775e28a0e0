/*
 * Declares the five block command handlers, each taking the call context and answering a Reply or
 * an error text.
 */
#pragma once
// Block commands.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> list_blocks(CommandContext& call);
Result<Reply> create_block(CommandContext& call);
Result<Reply> update_block(CommandContext& call);
Result<Reply> delete_block(CommandContext& call);
Result<Reply> reorder_blocks(CommandContext& call);

}  // namespace lumora::commands
