#include "commands/snapshots.h"

namespace lumora::commands {

Result<Reply> write_snapshot(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.any("req"));
  (void)req;
  return not_available(call.name);
}

Result<Reply> list_snapshots(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  return not_available(call.name);
}

Result<Reply> delete_snapshot(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  LUMORA_TRY(const auto path, call.args.text("path"));
  (void)path;
  return not_available(call.name);
}

Result<Reply> read_snapshot(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  LUMORA_TRY(const auto path, call.args.text("path"));
  (void)path;
  return not_available(call.name);
}

}  // namespace lumora::commands
