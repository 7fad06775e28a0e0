/*
 * Builds verification issues and stage results and serialises them to JSON through
 * JsonObjectWriter. A block's record nests one object per stage under "stages", and records_json
 * turns lists of issues or blocks into arrays.
 */
#include "verifier/verification_result.h"

#include "util/json_writer.h"

namespace lumora::verifier {

namespace {

// Shared by both stage kinds, so every stage object begins with passed and then errors.
void write_stage_fields(JsonObjectWriter& stage, bool passed, const std::vector<VerificationIssue>& errors) {
  stage.boolean("passed", passed);
  stage.field("errors") += records_json(errors);
}

void write_stage(std::string& out, const StageResult& stage) {
  JsonObjectWriter w(out);
  write_stage_fields(w, stage.passed, stage.errors);
}

void write_runtime_stage(std::string& out, const RuntimeStageResult& stage) {
  JsonObjectWriter w(out);
  write_stage_fields(w, stage.passed, stage.errors);
  // Only the runtime stage carries xapiStatements; the stored json values are wrapped into one
  // json array before being appended.
  append_json(w.field("xapiStatements"), json(stage.xapi_statements));
}

}  // namespace

VerificationIssue issue_with_message(std::string message) {
  VerificationIssue issue;
  issue.message = std::move(message);
  return issue;
}

StageResult stage_from_issues(std::vector<VerificationIssue> issues) {
  const bool passed = issues.empty();
  return StageResult{passed, std::move(issues)};
}

void write_record(std::string& out, const VerificationIssue& issue) {
  JsonObjectWriter(out)
      .optional_text("path", issue.path)
      .text("message", issue.message)
      .optional_integer("line", issue.line)
      .optional_integer("column", issue.column)
      .optional_text("expected", issue.expected)
      .optional_text("received", issue.received);
}

void write_record(std::string& out, const BlockVerification& verification) {
  JsonObjectWriter w(out);
  w.text("blockId", verification.block_id).text("componentKey", verification.component_key);
  {
    // The inner block limits the stages writer's lifetime to the three stage fields, before
    // overallPassed is written on the outer writer.
    JsonObjectWriter stages(w.field("stages"));
    write_stage(stages.field("schema"), verification.stages.schema);
    write_stage(stages.field("static"), verification.stages.static_checks);
    write_runtime_stage(stages.field("runtime"), verification.stages.runtime);
  }
  w.boolean("overallPassed", verification.overall_passed);
}

std::string verifications_json(const std::vector<BlockVerification>& verifications) {
  return records_json(verifications);
}

}  // namespace lumora::verifier
