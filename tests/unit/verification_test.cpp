/*
 * Exercises the verifier from its parts up to the full command. It checks the component schema
 * table and exact-key lookup, then props validation, which turns each schema violation into one
 * issue at a JSON pointer. It checks the static script rules: a required emit call, blocked APIs
 * and classic-script syntax. It also confirms that syntax checks on separate threads do not
 * interfere. The VerifyProject fixture seeds projects, pages and blocks through SQL, runs
 * verify_project through a test app, and reads back the build_cache row that each run writes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/test_env.h"
#include "util/clock.h"
#include "verifier/component_schemas.h"
#include "verifier/props_validation.h"
#include "verifier/script_rules.h"
#include "verifier/script_syntax.h"

namespace lumora {
namespace {

using verifier::StageResult;
using verifier::VerificationIssue;

std::vector<std::string> paths_of(const StageResult& stage) {
  std::vector<std::string> paths;
  for (const auto& issue : stage.errors) paths.push_back(issue.path.value_or("<none>"));
  return paths;
}

// ---- component schemas ----

TEST(ComponentSchemas, TableHoldsTheElevenCompactTextsInOrder) {
  // Pairs a component key with the expected length of its compact schema text.
  struct Row {
    std::string_view key;
    std::size_t length;
  };
  const Row rows[] = {{"lm-accordion", 198}, {"lm-tabs", 202},     {"lm-callout", 160},     {"lm-question", 196},
                      {"lm-rating", 119},    {"lm-progress", 109}, {"lm-reveal", 119},      {"lm-timeline", 195},
                      {"lm-cards", 170},     {"lm-divider", 84},   {"lm-image-block", 130}};
  // The exact count matters because the loop below only proves each listed key is present; an
  // extra entry would otherwise go unnoticed.
  ASSERT_EQ(verifier::component_schemas.size(), 11u);
  for (const auto& row : rows) {
    // Linear search using a projection on component_key, so it finds the first entry with that key
    // wherever it sits.
    const auto found = std::ranges::find(verifier::component_schemas, row.key, &verifier::ComponentSchema::component_key);
    ASSERT_NE(found, verifier::component_schemas.end()) << row.key;
    EXPECT_EQ(found->schema_text.size(), row.length) << row.key;
    // No space or newline anywhere means the stored text is the compact form.
    EXPECT_EQ(found->schema_text.find_first_of(" \n"), std::string_view::npos) << row.key;
    EXPECT_TRUE(verifier::schema_for(row.key).has_value()) << row.key;
  }
  // Pins table order at both ends; it differs from the order of rows above, where lm-image-block
  // comes last.
  EXPECT_EQ(verifier::component_schemas[0].component_key, "lm-accordion");
  EXPECT_EQ(verifier::component_schemas[10].component_key, "lm-divider");
  EXPECT_EQ(verifier::component_schemas[2].schema_text,
            R"({"type":"object","required":["type","body"],"properties":{"type":{"type":"string","enum":)"
            R"(["info","warning","success","danger","tip"]},"body":{"type":"string"}}})");
  // Eleven map entries means no two table keys collapse into one.
  EXPECT_EQ(verifier::build_schema_map().size(), 11u);
}

// Lookup does no case folding and no trimming, and an empty or unlisted key finds nothing.
TEST(ComponentSchemas, LookupIsExact) {
  for (const std::string_view key : {"LM-ACCORDION", " lm-accordion", "lm-accordion ", "", "lm-video", "accordion"})
    EXPECT_FALSE(verifier::schema_for(key).has_value()) << '"' << key << '"';
  const auto first = verifier::schema_for("lm-accordion");
  ASSERT_TRUE(first.has_value());
  // Two lookups of one key must give equal parsed schemas.
  EXPECT_EQ(first, verifier::schema_for("lm-accordion"));
  EXPECT_EQ((*first)["required"], json::array({"items"}));
}

// ---- schema stage ----

struct PropsCase {
  std::string_view component;
  std::string_view props;
  std::vector<std::string> paths;  // one per issue, in the validator's order; none = passes
};

// Extra properties pass, a missing required property is reported at its parent object ("" for the
// root), and a wrong type is reported at the value itself. The expected lists also fix the order,
// for example /items/1/body before /items/1/title.
TEST(ValidateProps, OneLeafIssuePerViolationAtItsPointer) {
  const PropsCase cases[] = {
      {"lm-accordion", R"({"items":[]})", {}},
      {"lm-accordion", R"({"items":[{"title":"t","body":""}],"extra":1})", {}},
      {"lm-accordion", R"({})", {""}},
      {"lm-accordion", R"({"items":[{"body":"b"}]})", {"/items/0"}},
      {"lm-accordion", R"({"items":[{"body":"b"},{"title":2,"body":3}]})", {"/items/0", "/items/1/body", "/items/1/title"}},
      {"lm-accordion", R"({"items":"x"})", {"/items"}},
      {"lm-tabs", R"({"tabs":[{"label":"a","content":"b"}]})", {}},
      {"lm-tabs", R"({"tabs":[{"label":"a"}]})", {"/tabs/0"}},
      {"lm-callout", R"({"type":"tip","body":""})", {}},
      {"lm-callout", R"({"type":"info","body":"x","icon":"i"})", {}},
      {"lm-callout", R"({"type":"note","body":"x"})", {"/type"}},
      {"lm-callout", R"({"type":"Info","body":"x"})", {"/type"}},
      // Two keywords broken at one value are two findings there.
      {"lm-callout", R"({"type":1,"body":"x"})", {"/type", "/type"}},
      {"lm-question", R"({"question":"q","options":[],"correctIndex":1.5})", {}},
      {"lm-question", R"({"question":"q","options":["a",1],"correctIndex":0})", {"/options/1"}},
      {"lm-rating", R"({"score":3,"maxScore":5})", {}},
      {"lm-rating", R"({})", {"", ""}},
      {"lm-rating", R"({"score":1,"maxScore":"5"})", {"/maxScore"}},
      {"lm-progress", R"({"value":0.5,"max":1})", {}},
      {"lm-progress", R"({"value":true,"max":null})", {"/max", "/value"}},
      {"lm-reveal", R"({"prompt":"p","content":"c"})", {}},
      {"lm-reveal", R"({"prompt":"p"})", {""}},
      {"lm-timeline", R"({"items":[{}]})", {}},
      {"lm-timeline", R"({"items":["x"]})", {"/items/0"}},
      {"lm-cards", R"({"cards":[{"front":"f"}]})", {}},
      {"lm-cards", R"({"cards":[{"back":2}]})", {"/cards/0/back"}},
      {"lm-image-block", R"({"body":"b"})", {}},
      {"lm-image-block", R"({"layout":1})", {"/layout", ""}},
      {"lm-divider", R"({})", {}},
      {"lm-divider", R"([])", {""}},
      {"lm-divider", R"("a text")", {""}},
      {"lm-divider", R"({"label":3})", {"/label"}},
      // Without a schema the props are not read at all.
      {"lm-video", "not json", {}},
      {"LM-RATING", "{}", {}},
  };
  // The label joins component and props so a failing case names its input.
  for (const auto& c : cases) {
    Block block;
    block.component_key = c.component;
    block.props = c.props;
    const StageResult stage = verifier::validate_props(block);
    const std::string label = std::string(c.component) + " " + std::string(c.props);
    // A stage passes exactly when it reported no issues.
    EXPECT_EQ(stage.passed, c.paths.empty()) << label;
    EXPECT_EQ(paths_of(stage), c.paths) << label;
    for (const auto& issue : stage.errors) {
      EXPECT_FALSE(issue.message.empty()) << label;
      // Schema issues carry only a path and a message; line, column, expected and received stay
      // unset.
      EXPECT_FALSE(issue.line || issue.column || issue.expected || issue.received) << label;
    }
  }
}

TEST(ValidateProps, PropsThatAreNotJsonAreOneFinding) {
  // Two hundred nested arrays, which this test expects the parser to refuse as invalid JSON.
  const std::string too_deep = std::string(200, '[') + std::string(200, ']');
  // The length argument keeps the embedded NUL and the trailing x after a complete object. A
  // C-string constructor would stop at the NUL and leave valid JSON.
  const std::string nul_after_value("{\"items\":[]}\0x", 14);
  for (const std::string& props :
       {std::string("{\"items\":"), std::string("nope"), std::string(""), too_deep, nul_after_value}) {
    Block block;
    block.component_key = "lm-accordion";
    block.props = props;
    const StageResult stage = verifier::validate_props(block);
    EXPECT_FALSE(stage.passed) << props.substr(0, 20);
    // A parse failure is a single issue with the literal path "props", not a JSON pointer, and no
    // schema checks follow it.
    ASSERT_EQ(paths_of(stage), std::vector<std::string>{"props"}) << props.substr(0, 20);
    EXPECT_TRUE(stage.errors[0].message.starts_with("Props is not valid JSON: ")) << stage.errors[0].message;
  }
}

// ---- static stage ----

// What an issue of the static stage is: the rule that found it.
std::string rule_of(const VerificationIssue& issue) {
  // Only the emit rule sets expected.
  if (issue.expected) return "emit";
  // Blocked-API issues carry the matched pattern in received.
  if (issue.received) return *issue.received;
  if (issue.message.starts_with("Syntax error: SyntaxError")) return "syntax";
  // Any other issue is labelled with its own message, so an unexpected finding shows up in the
  // failure output.
  return "other: " + issue.message;
}

TEST(CheckScript, RulesRunInOrderAndAllOfThem) {
  struct Case {
    std::string_view script;
    std::vector<std::string> rules;
  };
  // The cases show that the emit and blocked-API checks are plain substring matches. emit( inside
  // a comment or string literal counts, Emit(1) does not, prefetch(2) matches fetch(, and fetch
  // (2) does not. Every rule runs, and issues come in a fixed order: emit, fetch(, XMLHttpRequest,
  // navigator.sendBeacon, then syntax. An empty script parses and fails only the emit rule.
  const Case cases[] = {
      {"", {"emit"}},
      {"emit({verb: 'done'})", {}},
      {"// emit(\n", {}},
      {"const s = 'emit(';", {}},
      {"Emit(1)", {"emit"}},
      {"emit(1); prefetch(2)", {"fetch("}},
      {"emit(1); fetch (2)", {}},
      {"emit(1); const r = new XMLHttpRequest();", {"XMLHttpRequest"}},
      {"fetch(u); new XMLHttpRequest(); navigator.sendBeacon(u, d);", {"emit", "fetch(", "XMLHttpRequest", "navigator.sendBeacon"}},
      {"fetch(u); new XMLHttpRequest(); navigator.sendBeacon(u, d); {", {"emit", "fetch(", "XMLHttpRequest", "navigator.sendBeacon", "syntax"}},
      {"emit(1) +", {"syntax"}},
      {"function f() {\n  emit(\n", {"syntax"}},
      // Scripts are not modules.
      {"import x from 'y'; emit(x)", {"syntax"}},
      {"import 'side-effect'; emit(1)", {"syntax"}},
      {"export const a = 1; emit(a)", {"syntax"}},
      {"export default function () { emit(1) }", {"syntax"}},
      {"await emit(1)", {"syntax"}},
      // Modern syntax of a classic script passes.
      {"#!/usr/bin/env node\nemit(1)", {}},
      {"class Tracker { #count = 0; static #made = 0; static { Tracker.#made = 1; }\n"
       "  get count() { return this.#count; } has(o) { return #count in o; } bump() { this.#count++; emit(this.#count); } }",
       {}},
      {"const v = learner?.profile?.name ?? 'anon'; cb?.(v); emit({v});", {}},
      {"async function send() { const s = await build(); for await (const x of s) emit(x); }", {}},
      {"const big = 2n ** 64n + 1_000n; emit({big: String(big)});", {}},
      {"const {a, ...rest} = obj; const arr = [...rest.list]; x ||= 1; y &&= 2; z ?" "?= 3; emit(`${a}`);", {}},
      {"function* ids() { yield* [1, 2]; } const m = /(?<year>\\d{4})/du.exec(s); emit(m?.groups.year);", {}},
      {"import('./late.js').then((mod) => emit(mod.default));", {}},
      // A NUL is part of the text, and invalid UTF-8 is read, not refused.
      {std::string_view("emit('a\0b');", 12), {}},
      {"emit('\xff\xfe');", {}},
  };
  for (const auto& c : cases) {
    // A string_view converts to std::string with its full length, embedded NUL included.
    const StageResult stage = verifier::check_script(std::string(c.script));
    std::vector<std::string> rules;
    for (const auto& issue : stage.errors) {
      rules.push_back(rule_of(issue));
      // Static issues never carry a path, line or column.
      EXPECT_FALSE(issue.path || issue.line || issue.column) << c.script;
    }
    EXPECT_EQ(rules, c.rules) << c.script;
    EXPECT_EQ(stage.passed, c.rules.empty()) << c.script;
  }
}

TEST(CheckScript, IssueTextsAndAbsentScript) {
  // An absent script passes with no issues, unlike an empty one, which fails the emit rule.
  const StageResult none = verifier::check_script(std::nullopt);
  EXPECT_TRUE(none.passed);
  EXPECT_TRUE(none.errors.empty());

  const StageResult stage = verifier::check_script("fetch(u); new XMLHttpRequest(); navigator.sendBeacon(u, d); {");
  ASSERT_EQ(stage.errors.size(), 5u);
  EXPECT_EQ(stage.errors[0].message, "xAPI override must contain at least one emit() call");
  EXPECT_EQ(stage.errors[0].expected, "emit(...)");
  EXPECT_EQ(stage.errors[1].message, "Blocked API 'fetch(' is not allowed in xAPI overrides");
  EXPECT_EQ(stage.errors[2].message, "Blocked API 'XMLHttpRequest' is not allowed in xAPI overrides");
  EXPECT_EQ(stage.errors[3].message, "Blocked API 'navigator.sendBeacon' is not allowed in xAPI overrides");
  EXPECT_EQ(stage.errors[3].received, "navigator.sendBeacon");
  // The syntax message embeds the parser's own error text and the line number.
  EXPECT_EQ(stage.errors[4].message, "Syntax error: SyntaxError: Unexpected end of script at line 1");
}

// Four threads each run 200 rounds on one valid classic script and one module-only script. A
// result from check_script_syntax means an error was found, so any mixing of parser state between
// threads would show up as a wrong answer in the atomic count.
TEST(CheckScriptSyntax, ThreadsEachParseOnTheirOwn) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&wrong] {
      for (int i = 0; i < 200; ++i) {
        if (verifier::check_script_syntax("class A { #x = 1n; m() { return this.#x?.toString(); } }")) ++wrong;
        if (!verifier::check_script_syntax("export let x;")) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// ---- the command ----

class VerifyProject : public ::testing::Test {
 protected:
  // Acquires a pooled connection, prepares the statement, binds values to parameters 1, 2 and so
  // on, and runs it. A failed ASSERT here ends only this helper, not the calling test.
  void exec(std::string_view sql, const std::vector<std::optional<std::string>>& values = {}) {
    auto connection = app_.state().db->acquire();
    ASSERT_TRUE(connection) << connection.error();
    auto statement = (*connection)->prepare(sql);
    ASSERT_TRUE(statement) << statement.error();
    for (std::size_t i = 0; i < values.size(); ++i) statement->bind(static_cast<int>(i + 1), values[i]);
    const auto done = statement->run();
    ASSERT_TRUE(done) << done.error();
  }

  void add_project(const std::string& id) {
    exec("INSERT INTO projects (id, name, created_at, updated_at) VALUES (?, 'Course', 1, 1)", {id});
  }
  // Position is passed as text, like every bound value.
  void add_page(const std::string& id, const std::string& project, int position) {
    exec("INSERT INTO pages (id, project_id, title, position) VALUES (?, ?, 'Page', ?)",
         {id, project, std::to_string(position)});
  }
  // The script becomes the block's xapi_override; it is left out by default.
  void add_block(const std::string& id, const std::string& page, int position, const std::string& component,
                 const std::string& props, const std::optional<std::string>& script = std::nullopt) {
    exec("INSERT INTO blocks (id, page_id, component_key, position, props, xapi_override) VALUES (?, ?, ?, ?, ?, ?)",
         {id, page, component, std::to_string(position), props, script});
  }

  // (built_at, output_path, verification_passed, content_hash), or none.
  std::optional<std::tuple<std::int64_t, std::string, std::int64_t, std::string>> cache_row(const std::string& project) {
    // EXPECT rather than ASSERT is used because gtest's fatal assertions cannot appear in a
    // function that returns a value.
    auto connection = app_.state().db->acquire();
    EXPECT_TRUE(connection);
    auto statement = (*connection)->prepare(
        "SELECT built_at, output_path, verification_passed, content_hash FROM build_cache WHERE project_id = ?");
    EXPECT_TRUE(statement);
    statement->bind(1, std::string_view(project));
    const auto row = statement->step();
    EXPECT_TRUE(row);
    // A step that yields no row means the project has no cache entry.
    if (!*row) return std::nullopt;
    return std::tuple(statement->integer_at(0), statement->text_at(1), statement->integer_at(2), statement->text_at(3));
  }

  // Sends {"projectId": project} as the command's arguments and returns the response text of a
  // successful call.
  std::string verify(const std::string& project) {
    return app_.ok_text("verify_project", json{{"projectId", project}}.dump());
  }

  // gtest builds a new fixture, and with it a new TestApp, for every test.
  testing::TestApp app_;
};

// Pages are inserted out of order. The expected order is page position first (page-a is 1, page-b
// is 2), then block position: b1, b2, b3.
TEST_F(VerifyProject, AnswersEachBlockInCourseOrderAndRecordsTheOutcome) {
  add_project("p1");
  add_page("page-b", "p1", 2);
  add_page("page-a", "p1", 1);
  add_block("b3", "page-b", 0, "lm-divider", "{}", "emit(1)");
  add_block("b2", "page-a", 1, "lm-rating", "{}");
  add_block("b1", "page-a", 0, "lm-callout", R"({"type":"tip","body":"x"})");
  // Stored data may hold a nesting cycle; verification reads the flat list and is not bothered.
  exec("UPDATE blocks SET parent_id = 'b2', slot = 'main' WHERE id = 'b1'");
  // b1 and b2 now name each other as parents.
  exec("UPDATE blocks SET parent_id = 'b1', slot = 'main' WHERE id = 'b2'");

  const json answer = json::parse(verify("p1"));
  ASSERT_EQ(answer.size(), 3u);
  EXPECT_EQ(answer[0]["blockId"], "b1");
  EXPECT_EQ(answer[1]["blockId"], "b2");
  EXPECT_EQ(answer[2]["blockId"], "b3");
  // lm-rating with {} misses both required properties, giving two issues.
  EXPECT_EQ(answer[1]["stages"]["schema"]["errors"].size(), 2u);
  EXPECT_EQ(answer[1]["overallPassed"], false);
  // b3 passes: {} suits lm-divider and emit(1) has no blocked API.
  EXPECT_EQ(answer[2]["overallPassed"], true);

  const auto row = cache_row("p1");
  ASSERT_TRUE(row);
  // built_at is the run time in seconds, allowed to be up to 5 seconds from now.
  EXPECT_NEAR(static_cast<double>(std::get<0>(*row)), static_cast<double>(now_seconds()), 5.0);
  // Output path and hash are empty, and verification_passed is 0 because b2 failed.
  EXPECT_EQ(*row, std::tuple(std::get<0>(*row), std::string(), std::int64_t{0}, std::string()));
}

TEST_F(VerifyProject, WritesEachElementInDeclarationOrder) {
  add_project("p1");
  add_page("pg", "p1", 0);
  add_block("b1", "pg", 0, "lm-reveal", R"({"prompt":"p"})", "fetch(u)");
  // The exact text fixes key order and shows that absent issue fields are written as null. The
  // runtime stage is reported as passed with no statements.
  EXPECT_EQ(verify("p1"),
            R"([{"blockId":"b1","componentKey":"lm-reveal","stages":{)"
            R"("schema":{"passed":false,"errors":[{"path":"","message":"Missing required property 'content'.",)"
            R"("line":null,"column":null,"expected":null,"received":null}]},)"
            R"("static":{"passed":false,"errors":[{"path":null,"message":"xAPI override must contain at least one emit() call",)"
            R"x("line":null,"column":null,"expected":"emit(...)","received":null},)x"
            R"({"path":null,"message":"Blocked API 'fetch(' is not allowed in xAPI overrides",)"
            R"("line":null,"column":null,"expected":null,"received":"fetch("}]},)"
            R"("runtime":{"passed":true,"errors":[],"xapiStatements":[]}},"overallPassed":false}])");
}

TEST_F(VerifyProject, BuildCacheRowIsOverwrittenOnEveryRun) {
  add_project("p1");
  exec("INSERT INTO build_cache (project_id, built_at, output_path, verification_passed, content_hash) "
       "VALUES ('p1', 5, 'old.h5p', 0, 'abc')");
  // A project with no blocks answers [] and counts as passed.
  EXPECT_EQ(verify("p1"), "[]");
  // built_at is copied from the row itself because it varies; the rest of the old row must be
  // replaced.
  EXPECT_EQ(cache_row("p1"), std::tuple(std::get<0>(*cache_row("p1")), std::string(), std::int64_t{1}, std::string()));
  EXPECT_GT(std::get<0>(*cache_row("p1")), 5);

  add_page("pg", "p1", 0);
  // A [] props value is not an object, so lm-divider fails and the row records 0.
  add_block("b1", "pg", 0, "lm-divider", "[]");
  verify("p1");
  EXPECT_EQ(std::get<2>(*cache_row("p1")), 0);
  // Changing the props to {} and verifying again flips the stored outcome to 1.
  exec("UPDATE blocks SET props = '{}' WHERE id = 'b1'");
  verify("p1");
  EXPECT_EQ(std::get<2>(*cache_row("p1")), 1);
}

TEST_F(VerifyProject, UnknownProjectAnswersEmptyAndRecordsNothing) {
  // An unknown project gets an empty list, and no cache row is written for it.
  EXPECT_EQ(verify("nobody"), "[]");
  EXPECT_FALSE(cache_row("nobody"));
}

TEST_F(VerifyProject, ArgumentErrorsComeFromTheCommandLayer) {
  // A missing or mistyped projectId is rejected by the command layer before verification runs,
  // with these exact texts.
  EXPECT_EQ(app_.error("verify_project", "{}"),
            "invalid args `projectId` for command `verify_project`: command verify_project missing required key projectId");
  EXPECT_EQ(app_.error("verify_project", R"({"projectId":7})"),
            "invalid args `projectId` for command `verify_project`: invalid type: integer `7`, expected a string");
}

}  // namespace
}  // namespace lumora
