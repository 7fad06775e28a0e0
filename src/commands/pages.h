/*
 * Declares the five page handlers (list, create, update, delete and reorder), each answering a
 * Reply or an error text.
 */
#pragma once
// Page (chapter) commands.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> list_pages(CommandContext& call);
Result<Reply> create_page(CommandContext& call);
Result<Reply> update_page(CommandContext& call);
Result<Reply> delete_page(CommandContext& call);
Result<Reply> reorder_pages(CommandContext& call);

}  // namespace lumora::commands
