/*
 * Saves, loads, clears and prunes learner code drafts, one per run and block. A save is an upsert
 * on (run_id, block_id), so saving the same block again overwrites its code and time instead of
 * adding a row. Loading folds a run's rows into one JSON object. Pruning compares updated_at with
 * a cutoff in the same milliseconds that save_draft writes.
 */
#include "db/drafts.h"

#include "db/run_statement.h"
#include "db/schema_batch.h"
#include "util/json.h"

namespace lumora::db {

namespace {

// ON CONFLICT(run_id, block_id) only works if a unique key covers exactly those columns; the
// conflicting row keeps its key and takes the new code and time.
constexpr std::string_view kSaveDraft =
    "INSERT INTO learner_drafts (run_id, block_id, code, updated_at)\n"
    "             VALUES (?, ?, ?, ?)\n"
    "             ON CONFLICT(run_id, block_id)\n"
    "             DO UPDATE SET code = excluded.code, updated_at = excluded.updated_at";
constexpr std::string_view kDraftsOfRun = "SELECT block_id, code FROM learner_drafts WHERE run_id = ?";
constexpr std::string_view kClearDrafts = "DELETE FROM learner_drafts WHERE run_id = ?";
constexpr std::string_view kPruneDrafts = "DELETE FROM learner_drafts WHERE updated_at < ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kSaveDraft.size() == 221 && statement_fits_schema(kSaveDraft));

}  // namespace

Status save_draft(Pool& pool, std::string_view run_id, std::string_view block_id, std::string_view code,
                  std::int64_t updated_at_ms) {
  return run_statement(pool, kSaveDraft, run_id, block_id, code, updated_at_ms);
}

Result<std::string> load_drafts_json(Pool& pool, std::string_view run_id) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(kDraftsOfRun));
  statement.bind(1, run_id);
  // A run with no drafts answers an empty object, not a null.
  json drafts = json::object();
  while (true) {
    LUMORA_TRY(const bool row, statement.step());
    if (!row) break;
    LUMORA_TRY(auto block_id, statement.text("block_id"));
    LUMORA_TRY(auto code, statement.text("code"));
    // The upsert key allows one row per block in a run, so each key is assigned once here.
    drafts[std::move(block_id)] = std::move(code);
  }
  return dump_json(drafts);
}

Status clear_drafts(Pool& pool, std::string_view run_id) { return run_statement(pool, kClearDrafts, run_id); }

Result<std::int64_t> prune_drafts(Pool& pool, std::int64_t cutoff_ms) {
  // The comparison is strict: a draft saved exactly at cutoff_ms is kept.
  return run_counting_changes(pool, kPruneDrafts, cutoff_ms);
}

}  // namespace lumora::db
