#include "commands/compilation.h"

namespace lumora::commands {

Result<Reply> compile_project(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  return not_available(call.name);
}

Result<Reply> export_scorm(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.any("req"));
  (void)req;
  return not_available(call.name);
}

Result<Reply> compile_payload(CommandContext& call) {
  LUMORA_TRY(const auto payload, call.args.any("payload"));
  (void)payload;
  return not_available(call.name);
}

}  // namespace lumora::commands
