/*
 * Tests the learner-draft commands through the CourseTest fixture's app. It covers saving one
 * draft per run and block, loading a run as a block-to-code map, clearing by run, pruning by age
 * in whole days, and the exact refusal texts for ill-formed arguments. Each test checks the
 * learner_drafts table directly with sql and scalar, as well as the command answers.
 */
#include <limits>

#include <fmt/format.h>

#include "course_fixture.h"
#include "util/clock.h"

namespace lumora::testing {
namespace {

using LearnerDrafts = CourseTest;

// Builds the object form of the save_draft body, with the three fields nested under "req".
std::string save(std::string_view run, std::string_view block, std::string_view code) {
  return json{{"req", {{"runId", run}, {"blockId", block}, {"code", code}}}}.dump();
}

TEST_F(LearnerDrafts, SaveKeepsOneDraftPerRunAndBlock) {
  EXPECT_EQ(app.ok_text("load_drafts", R"({"runId":"r"})"), "{}");
  EXPECT_EQ(app.ok_text("save_draft", save("r", "b", "first")), "null");
  // Backdating the row's time to 1 lets the later check show that the second save also refreshed
  // updated_at, not only the code.
  sql("UPDATE learner_drafts SET updated_at = 1");
  app.ok("save_draft", save("r", "b", "second"));
  // Empty run, block and code are accepted as a row of their own, which loads back under run "".
  app.ok("save_draft", save("", "", ""));
  // The positional form is accepted too.
  app.ok("save_draft", R"({"req":["other","b","theirs"]})");

  // Both saves to run r and block b leave a single row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM learner_drafts WHERE run_id = 'r'"), 1);
  EXPECT_GT(scalar("SELECT updated_at FROM learner_drafts WHERE run_id = 'r'"), 1);
  EXPECT_EQ(app.ok("load_drafts", R"({"runId":"r"})"), json({{"b", "second"}}));
  EXPECT_EQ(app.ok("load_drafts", R"({"runId":""})"), json({{"", ""}}));

  EXPECT_EQ(app.ok_text("clear_drafts", R"({"runId":"r"})"), "null");
  EXPECT_EQ(app.ok_text("load_drafts", R"({"runId":"r"})"), "{}");
  EXPECT_EQ(app.ok("load_drafts", R"({"runId":"other"})"), json({{"b", "theirs"}}));
  // Clearing a run that has no drafts left still answers null.
  EXPECT_EQ(app.ok_text("clear_drafts", R"({"runId":"r"})"), "null");
}

TEST_F(LearnerDrafts, RefusesIllFormedRequests) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"req":{"runId":"r","blockId":"b"}})", "invalid args `req` for command `save_draft`: missing field `code`"},
      {R"({"req":["r","b"]})",
       "invalid args `req` for command `save_draft`: invalid length 2, expected struct DraftReq with 3 elements"},
      {R"({"req":{"runId":1,"blockId":"b","code":""}})",
       "invalid args `req` for command `save_draft`: invalid type: integer `1`, expected a string"},
      {R"({"req":"r"})", "invalid args `req` for command `save_draft`: invalid type: string \"r\", expected struct DraftReq"},
  };
  // The args are streamed so a failing case shows which body it was.
  for (const auto& [args, error] : cases) EXPECT_EQ(app.error("save_draft", args), error) << args;
  EXPECT_EQ(app.error("prune_drafts", R"({"olderThanDays":7.5})"),
            "invalid args `olderThanDays` for command `prune_drafts`: invalid type: floating point `7.5`, expected i64");
  // None of the refused calls wrote a row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM learner_drafts"), 0);
}

TEST_F(LearnerDrafts, PruneDeletesDraftsOlderThanTheCutoff) {
  // One day in milliseconds, the unit of updated_at and now_ms.
  constexpr std::int64_t kDay = 86'400'000;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t days;
    std::int64_t deleted;  // of the four drafts below
  };
  // Saved a day and a minute ago, a day less a minute ago, an hour ago, and an hour ahead.
  const Case cases[] = {
      {1, 1}, {0, 3}, {-1, 4}, {2, 0},
      // Day counts whose milliseconds leave the 64-bit range pin the cutoff to its ends.
      {kMax, 0}, {kMax / kDay + 1, 0}, {std::numeric_limits<std::int64_t>::min(), 4}, {-(kMax / kDay) - 1, 4},
  };
  // Pruning an empty table answers a count of 0.
  EXPECT_EQ(app.ok_text("prune_drafts", R"({"olderThanDays":0})"), "0");
  for (const auto& c : cases) {
    sql("DELETE FROM learner_drafts");
    // The clock is read for each case, and each draft sits a minute or an hour from the day
    // boundary, which leaves room for the time the call takes. For example, one day gives a cutoff
    // of now minus one day, so only "a" is older and one row goes.
    const std::int64_t now = now_ms();
    for (const auto& [block, at] : {std::pair{"a", now - kDay - 60'000}, {"b", now - kDay + 60'000},
                                    {"c", now - 3'600'000}, {"d", now + 3'600'000}}) {
      // The values follow the table's column order: run, block, code, then the update time in
      // milliseconds.
      sql(fmt::format("INSERT INTO learner_drafts VALUES ('r', '{}', 'code', {})", block, at));
    }
    // prune_drafts answers with the number of rows it deleted.
    EXPECT_EQ(app.ok("prune_drafts", json{{"olderThanDays", c.days}}.dump()), c.deleted) << c.days;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM learner_drafts"), 4 - c.deleted) << c.days;
  }
}

}  // namespace
}  // namespace lumora::testing
