#pragma once
// Verification of a project's blocks and the record of its outcome in the build cache.

#include <string_view>
#include <vector>

#include "course/records.h"
#include "db/pool.h"
#include "verifier/verification_result.h"

namespace lumora::verifier {

// The three stages of one block; the runtime stage is a placeholder that always passes.
BlockVerification verify_block(const Block& block);

// Every block in the order given; no block's outcome stops the others.
std::vector<BlockVerification> verify_blocks(const std::vector<Block>& blocks);

// True when every block passed (also for none).
bool all_passed(const std::vector<BlockVerification>& verifications);

// Creates or overwrites the project's build-cache row: built now, verification_passed as
// given, output_path and content_hash reset to "". One statement, outside any transaction.
Status record_verification(db::Pool& pool, std::string_view project_id, bool passed);

}  // namespace lumora::verifier
