#include "commands/drafts.h"

namespace lumora::commands {

Result<Reply> save_draft(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.any("req"));
  (void)req;
  return not_available(call.name);
}

Result<Reply> load_drafts(CommandContext& call) {
  LUMORA_TRY(const auto run_id, call.args.text("runId"));
  (void)run_id;
  return not_available(call.name);
}

Result<Reply> clear_drafts(CommandContext& call) {
  LUMORA_TRY(const auto run_id, call.args.text("runId"));
  (void)run_id;
  return not_available(call.name);
}

Result<Reply> prune_drafts(CommandContext& call) {
  LUMORA_TRY(const auto older_than_days, call.args.integer("olderThanDays"));
  (void)older_than_days;
  return not_available(call.name);
}

}  // namespace lumora::commands
