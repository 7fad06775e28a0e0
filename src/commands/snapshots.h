/*
 * Declares the four snapshot command handlers, each taking one call's context and answering a
 * reply or an error.
 */
#pragma once
// Rolling per-project snapshots.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> write_snapshot(CommandContext& call);
Result<Reply> list_snapshots(CommandContext& call);
Result<Reply> delete_snapshot(CommandContext& call);
Result<Reply> read_snapshot(CommandContext& call);

}  // namespace lumora::commands
