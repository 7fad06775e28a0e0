#include "verifier/props_validation.h"

#include <exception>

#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "verifier/component_schemas.h"

namespace lumora::verifier {

namespace {

using Context = std::vector<std::string>;

// The validator names the props value "<root>" and each step below it "[name]" or "[index]".
std::string json_pointer(const Context& context) {
  std::string pointer;
  for (std::size_t i = 1; i < context.size(); ++i) {
    std::string_view token = context[i];
    if (token.size() >= 2 && token.front() == '[' && token.back() == ']') token = token.substr(1, token.size() - 2);
    pointer += '/';
    for (const char c : token) {
      if (c == '~')
        pointer += "~0";
      else if (c == '/')
        pointer += "~1";
      else
        pointer += c;
    }
  }
  return pointer;
}

bool lies_below(const Context& inner, const Context& outer) {
  return inner.size() > outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

// The validator follows the errors found inside a property or an array element with a
// summary at the enclosing value ("Failed to validate item #0 in array."). A summary is
// therefore the error that directly follows an error lying below it; only the leaves are
// findings.
std::vector<VerificationIssue> leaf_issues(const valijson::ValidationResults& results) {
  std::vector<VerificationIssue> issues;
  const Context* previous = nullptr;
  for (const auto& error : results) {
    const bool is_summary = previous != nullptr && lies_below(*previous, error.context);
    previous = &error.context;
    if (is_summary) continue;
    auto& issue = issues.emplace_back(issue_with_message(error.description));
    issue.path = json_pointer(error.context);
  }
  return issues;
}

}  // namespace

StageResult validate_props(const Block& block) {
  const auto schema_document = schema_for(block.component_key);
  if (!schema_document) return StageResult{};

  const auto props = parse_json(block.props);
  if (!props) {
    auto issue = issue_with_message("Props is not valid JSON: " + props.error());
    issue.path = "props";
    return stage_from_issues({std::move(issue)});
  }

  valijson::Schema schema;
  try {
    valijson::SchemaParser parser;
    const valijson::adapters::NlohmannJsonAdapter schema_adapter(*schema_document);
    parser.populateSchema(schema_adapter, schema);
  } catch (const std::exception& e) {
    return stage_from_issues({issue_with_message(std::string("Schema compile error: ") + e.what())});
  }

  valijson::ValidationResults results;
  try {
    valijson::Validator validator;
    const valijson::adapters::NlohmannJsonAdapter target(*props);
    validator.validate(schema, target, &results);
  } catch (const std::exception& e) {
    // The built-in schemas use no keyword that can fail while validating; should one ever
    // do so, it is a finding of this block rather than a failure of the whole verification.
    return stage_from_issues({issue_with_message(e.what())});
  }
  return stage_from_issues(leaf_issues(results));
}

}  // namespace lumora::verifier
