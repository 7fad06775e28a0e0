#pragma once
// Course builds through the compilation service.

#include "commands/command.h"

namespace lumora::commands {

Result<Reply> compile_project(CommandContext& call);
Result<Reply> export_scorm(CommandContext& call);
Result<Reply> compile_payload(CommandContext& call);

}  // namespace lumora::commands
