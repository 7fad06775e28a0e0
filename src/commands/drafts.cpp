#include "commands/drafts.h"

#include "course/draft_req.h"
#include "db/run_statement.h"
#include "util/clock.h"
#include "util/saturating.h"

namespace lumora::commands {

namespace {

constexpr std::string_view kSaveDraft =
    "INSERT INTO learner_drafts (run_id, block_id, code, updated_at)\n"
    "             VALUES (?, ?, ?, ?)\n"
    "             ON CONFLICT(run_id, block_id)\n"
    "             DO UPDATE SET code = excluded.code, updated_at = excluded.updated_at";
constexpr std::string_view kDraftsOfRun = "SELECT block_id, code FROM learner_drafts WHERE run_id = ?";
constexpr std::string_view kClearDrafts = "DELETE FROM learner_drafts WHERE run_id = ?";
constexpr std::string_view kPruneDrafts = "DELETE FROM learner_drafts WHERE updated_at < ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kSaveDraft.size() == 221);

constexpr std::int64_t kMsPerDay = 86'400'000;

}  // namespace

Result<Reply> save_draft(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.record("req", &read_draft_req));
  LUMORA_CHECK(db::run_statement(*call.state.db, kSaveDraft, req.run_id, req.block_id, req.code, now_ms()));
  return Reply::null();
}

Result<Reply> load_drafts(CommandContext& call) {
  LUMORA_TRY(const auto run_id, call.args.text("runId"));
  LUMORA_TRY(auto connection, call.state.db->acquire());
  LUMORA_TRY(auto statement, connection->prepare(kDraftsOfRun));
  statement.bind(1, std::string_view(run_id));
  json drafts = json::object();
  while (true) {
    LUMORA_TRY(const bool row, statement.step());
    if (!row) break;
    LUMORA_TRY(auto block_id, statement.text("block_id"));
    LUMORA_TRY(auto code, statement.text("code"));
    drafts[std::move(block_id)] = std::move(code);
  }
  return Reply::from_json_text(dump_json(drafts));
}

Result<Reply> clear_drafts(CommandContext& call) {
  LUMORA_TRY(const auto run_id, call.args.text("runId"));
  LUMORA_CHECK(db::run_statement(*call.state.db, kClearDrafts, run_id));
  return Reply::null();
}

Result<Reply> prune_drafts(CommandContext& call) {
  LUMORA_TRY(const auto older_than_days, call.args.integer("olderThanDays"));
  // Day counts past the 64-bit range of milliseconds pin the cutoff to the range's ends:
  // far in the past deletes nothing, far in the future deletes everything.
  const std::int64_t cutoff = saturating_sub(now_ms(), saturating_mul(older_than_days, kMsPerDay));
  LUMORA_TRY(const auto deleted, db::run_counting_changes(*call.state.db, kPruneDrafts, cutoff));
  return Reply::from_json_text(std::to_string(deleted));
}

}  // namespace lumora::commands
