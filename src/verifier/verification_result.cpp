#include "verifier/verification_result.h"

#include "course/records.h"

namespace lumora::verifier {

namespace {

void write_optional_text(std::string& out, const std::optional<std::string>& text) {
  out += text ? json_quote(*text) : "null";
}

void write_optional_number(std::string& out, const std::optional<std::uint32_t>& number) {
  out += number ? std::to_string(*number) : "null";
}

void write_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void write_stage_fields(std::string& out, bool passed, const std::vector<VerificationIssue>& errors) {
  out += "{\"passed\":";
  write_bool(out, passed);
  out += ",\"errors\":";
  out += records_json(errors);
}

void write_stage(std::string& out, const StageResult& stage) {
  write_stage_fields(out, stage.passed, stage.errors);
  out += '}';
}

void write_runtime_stage(std::string& out, const RuntimeStageResult& stage) {
  write_stage_fields(out, stage.passed, stage.errors);
  out += ",\"xapiStatements\":";
  out += dump_json(json(stage.xapi_statements));
  out += '}';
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
  out += "{\"path\":";
  write_optional_text(out, issue.path);
  out += ",\"message\":";
  out += json_quote(issue.message);
  out += ",\"line\":";
  write_optional_number(out, issue.line);
  out += ",\"column\":";
  write_optional_number(out, issue.column);
  out += ",\"expected\":";
  write_optional_text(out, issue.expected);
  out += ",\"received\":";
  write_optional_text(out, issue.received);
  out += '}';
}

void write_record(std::string& out, const BlockVerification& verification) {
  out += "{\"blockId\":";
  out += json_quote(verification.block_id);
  out += ",\"componentKey\":";
  out += json_quote(verification.component_key);
  out += ",\"stages\":{\"schema\":";
  write_stage(out, verification.stages.schema);
  out += ",\"static\":";
  write_stage(out, verification.stages.static_checks);
  out += ",\"runtime\":";
  write_runtime_stage(out, verification.stages.runtime);
  out += "},\"overallPassed\":";
  write_bool(out, verification.overall_passed);
  out += '}';
}

std::string verifications_json(const std::vector<BlockVerification>& verifications) {
  return records_json(verifications);
}

}  // namespace lumora::verifier
