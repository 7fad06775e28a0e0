#pragma once
// What block verification finds, one record per block, and its JSON form: keys in
// declaration order, every absent optional written as null.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/json.h"

namespace lumora::verifier {

struct VerificationIssue {
  // "props" for props that are not JSON, a JSON Pointer into the props for a schema
  // violation, absent otherwise.
  std::optional<std::string> path;
  std::string message;
  std::optional<std::uint32_t> line;
  std::optional<std::uint32_t> column;
  std::optional<std::string> expected;
  std::optional<std::string> received;
};

struct StageResult {
  bool passed = true;
  std::vector<VerificationIssue> errors;  // in the order found
};

// A stage that runs no script yet: it always passes with nothing to report.
struct RuntimeStageResult {
  bool passed = true;
  std::vector<VerificationIssue> errors;
  std::vector<json> xapi_statements;
};

struct VerificationStages {
  StageResult schema;
  StageResult static_checks;  // JSON key "static"
  RuntimeStageResult runtime;
};

struct BlockVerification {
  std::string block_id;
  std::string component_key;
  VerificationStages stages;
  bool overall_passed = false;  // schema and static stages passed; runtime not consulted
};

// An issue with only its message set; the other fields are set by whoever knows them.
VerificationIssue issue_with_message(std::string message);

// A stage result from its issues: passed when there are none.
StageResult stage_from_issues(std::vector<VerificationIssue> issues);

// JSON writers: append the record's object to `out` (records_json of util/json_writer.h
// writes lists of them).
void write_record(std::string& out, const VerificationIssue& issue);
void write_record(std::string& out, const BlockVerification& verification);
// The compact JSON array of the results, "[]" for none.
std::string verifications_json(const std::vector<BlockVerification>& verifications);

}  // namespace lumora::verifier
