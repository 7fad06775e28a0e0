#pragma once
// Every statement on the learner_drafts table: one draft of code per run and block.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

// Stores the draft, replacing the run's earlier draft of the same block.
Status save_draft(Pool& pool, std::string_view run_id, std::string_view block_id, std::string_view code,
                  std::int64_t updated_at_ms);

// The run's drafts as the JSON object that load_drafts answers: block id to code.
Result<std::string> load_drafts_json(Pool& pool, std::string_view run_id);

Status clear_drafts(Pool& pool, std::string_view run_id);

// Deletes every draft last saved before `cutoff_ms` and answers how many went.
Result<std::int64_t> prune_drafts(Pool& pool, std::int64_t cutoff_ms);

}  // namespace lumora::db
