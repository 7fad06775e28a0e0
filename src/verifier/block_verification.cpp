/*
 * Runs each block through the schema and static stages and combines their verdicts, leaving the
 * runtime stage at its default. record_verification writes only the aggregate pass flag to the
 * build cache.
 */
#include "verifier/block_verification.h"

#include <algorithm>

#include "db/build_cache.h"
#include "util/clock.h"
#include "verifier/props_validation.h"
#include "verifier/script_rules.h"

namespace lumora::verifier {

BlockVerification verify_block(const Block& block) {
  BlockVerification verification;
  verification.block_id = block.id;
  verification.component_key = block.component_key;
  verification.stages.schema = validate_props(block);
  verification.stages.static_checks = check_script(block.xapi_override);
  // The runtime stage is not consulted, so a block passes exactly when its props match the schema
  // and its override script, if any, raises no static issue.
  verification.overall_passed = verification.stages.schema.passed && verification.stages.static_checks.passed;
  return verification;
}

std::vector<BlockVerification> verify_blocks(const std::vector<Block>& blocks) {
  std::vector<BlockVerification> verifications;
  verifications.reserve(blocks.size());
  for (const auto& block : blocks) verifications.push_back(verify_block(block));
  return verifications;
}

bool all_passed(const std::vector<BlockVerification>& verifications) {
  return std::ranges::all_of(verifications, &BlockVerification::overall_passed);
}

Status record_verification(db::Pool& pool, std::string_view project_id, bool passed) {
  return db::upsert_build_cache(pool, project_id, now_seconds(), passed);
}

}  // namespace lumora::verifier
