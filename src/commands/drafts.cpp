#include "commands/drafts.h"

#include "course/draft_req.h"
#include "db/drafts.h"
#include "util/clock.h"
#include "util/saturating.h"

namespace lumora::commands {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

}  // namespace

Result<Reply> save_draft(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.record("req", &read_draft_req));
  LUMORA_CHECK(db::save_draft(*call.state.db, req.run_id, req.block_id, req.code, now_ms()));
  return Reply::null();
}

Result<Reply> load_drafts(CommandContext& call) {
  LUMORA_TRY(const auto run_id, call.args.text("runId"));
  LUMORA_TRY(auto drafts, db::load_drafts_json(*call.state.db, run_id));
  return Reply::from_json_text(std::move(drafts));
}

Result<Reply> clear_drafts(CommandContext& call) {
  LUMORA_TRY(const auto run_id, call.args.text("runId"));
  LUMORA_CHECK(db::clear_drafts(*call.state.db, run_id));
  return Reply::null();
}

Result<Reply> prune_drafts(CommandContext& call) {
  LUMORA_TRY(const auto older_than_days, call.args.integer("olderThanDays"));
  // Day counts past the 64-bit range of milliseconds pin the cutoff to the range's ends:
  // far in the past deletes nothing, far in the future deletes everything.
  const std::int64_t cutoff = saturating_sub(now_ms(), saturating_mul(older_than_days, kMsPerDay));
  LUMORA_TRY(const auto deleted, db::prune_drafts(*call.state.db, cutoff));
  return Reply::from_json_text(std::to_string(deleted));
}

}  // namespace lumora::commands
