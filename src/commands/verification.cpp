#include "commands/verification.h"

#include "db/course_queries.h"
#include "verifier/block_verification.h"

namespace lumora::commands {

Result<Reply> verify_project(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(const auto blocks, db::fetch_project_blocks(*call.state.db, project_id));
  const auto verifications = verifier::verify_blocks(blocks);
  // The answer stands whatever becomes of the record: a busy database or a project id that
  // names no project (the foreign key refuses the row) is not the caller's failure.
  (void)verifier::record_verification(*call.state.db, project_id, verifier::all_passed(verifications));
  return Reply::from_json_text(verifier::verifications_json(verifications));
}

}  // namespace lumora::commands
