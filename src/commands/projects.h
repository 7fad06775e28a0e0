/*
 * Declares the six project handlers, including import_project, which takes a whole project with
 * its pages, subsections and blocks.
 */
#pragma once
// Project commands and the whole-project import.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> list_projects(CommandContext& call);
Result<Reply> create_project(CommandContext& call);
Result<Reply> open_project(CommandContext& call);
Result<Reply> update_project(CommandContext& call);
Result<Reply> delete_project(CommandContext& call);
Result<Reply> import_project(CommandContext& call);

}  // namespace lumora::commands
