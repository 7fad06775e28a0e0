#include "commands/verification.h"

namespace lumora::commands {

Result<Reply> verify_project(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  return not_available(call.name);
}

}  // namespace lumora::commands
