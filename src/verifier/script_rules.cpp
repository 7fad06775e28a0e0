/*
 * Applies the static checks to a block's optional xAPI override. Substring searches look for a
 * required emit( call and for blocked network APIs, then a JavaScriptCore syntax check runs, and
 * every finding is collected into one stage result.
 */
#include "verifier/script_rules.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "verifier/script_syntax.h"

namespace lumora::verifier {

namespace {

constexpr std::string_view kEmitCall = "emit(";
constexpr std::array<std::string_view, 3> kBlockedApis = {"fetch(", "XMLHttpRequest", "navigator.sendBeacon"};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

StageResult check_script(const std::optional<std::string>& script) {
  if (!script) return StageResult{};
  std::vector<VerificationIssue> issues;
  if (!contains(*script, kEmitCall)) {
    auto& issue = issues.emplace_back(issue_with_message("xAPI override must contain at least one emit() call"));
    issue.expected = "emit(...)";
  }
  // Each blocked API found adds one issue, however often it occurs. For example, a script using
  // fetch( twice and XMLHttpRequest once gets two issues.
  for (const auto api : kBlockedApis) {
    if (!contains(*script, api)) continue;
    auto& issue = issues.emplace_back(
        issue_with_message(fmt::format("Blocked API '{}' is not allowed in xAPI overrides", api)));
    issue.received = std::string(api);
  }
  if (auto error = check_script_syntax(*script)) {
    issues.push_back(issue_with_message("Syntax error: " + *error));
  }
  return stage_from_issues(std::move(issues));
}

}  // namespace lumora::verifier
