#include "verifier/block_verification.h"

#include <algorithm>

#include "util/clock.h"
#include "verifier/props_validation.h"
#include "verifier/script_rules.h"

namespace lumora::verifier {

namespace {

constexpr std::string_view kUpsertBuildCache =
    "INSERT INTO build_cache (project_id, built_at, output_path, verification_passed, content_hash)\n"
    "             VALUES (?, ?, ?, ?, ?)\n"
    "             ON CONFLICT(project_id) DO UPDATE SET\n"
    "               built_at=excluded.built_at,\n"
    "               output_path=excluded.output_path,\n"
    "               verification_passed=excluded.verification_passed,\n"
    "               content_hash=excluded.content_hash";

}  // namespace

BlockVerification verify_block(const Block& block) {
  BlockVerification verification;
  verification.block_id = block.id;
  verification.component_key = block.component_key;
  verification.stages.schema = validate_props(block);
  verification.stages.static_checks = check_script(block.xapi_override);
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
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(kUpsertBuildCache));
  statement.bind_all(project_id, now_seconds(), std::string_view(), std::int64_t{passed ? 1 : 0}, std::string_view());
  return statement.run();
}

}  // namespace lumora::verifier
