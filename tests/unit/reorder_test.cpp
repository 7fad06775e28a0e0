/*
 * Tests the reorder_pages, reorder_subsections and reorder_blocks commands. Each case runs once
 * for every row of kTargets, which supplies the command name, its argument keys and the table to
 * read back. The fixture seeds the same ids in every table. reorder() builds the command's
 * arguments, and positions() reads the ids and positions back as "id|position|" lines. Each listed
 * id that belongs to the parent takes its index in the list as its new position.
 */
#include "course_fixture.h"

namespace lumora::testing {
namespace {

// The three reorder commands share one procedure; each case runs it through all three.
struct ReorderTarget {
  // Command name passed to app.ok_text and app.error.
  const char* command;
  // Argument key that names the parent row.
  const char* parent_key;
  // Argument key for the list of ids, which is also named in argument-type errors.
  const char* list_key;
  // Table name spliced into the SQL text of the checks.
  const char* table;
};
constexpr ReorderTarget kTargets[] = {
    {"reorder_pages", "projectId", "pageIds", "pages"},
    {"reorder_subsections", "pageId", "ids", "subsections"},
    {"reorder_blocks", "pageId", "blockIds", "blocks"},
};

class Reorder : public CourseTest {
 protected:
  // Three rows a, b, c under a parent at positions 10, 11, 12, and a row f under another
  // parent at 20, in every table.
  void SetUp() override {
    sql("INSERT INTO projects VALUES ('P','p',1,1,'{}','{}'), ('Q','q',1,1,'{}','{}');"
        "INSERT INTO pages (id, project_id, title, position) VALUES"
        " ('a','P','',10), ('b','P','',11), ('c','P','',12), ('f','Q','',20), ('X','Q','',0), ('Y','Q','',0);"
        "INSERT INTO subsections (id, page_id, title, position) VALUES"
        " ('a','X','',10), ('b','X','',11), ('c','X','',12), ('f','Y','',20);"
        "INSERT INTO blocks (id, page_id, component_key, position) VALUES"
        " ('a','X','k',10), ('b','X','k',11), ('c','X','k',12), ('f','Y','k',20)");
    // Blocks: the nested one is numbered too, whatever its level.
    sql("UPDATE blocks SET parent_id = 'a' WHERE id = 'c'");
  }
  // Pages hang off project P, while subsections and blocks hang off page X. Row f sits under Q or
  // Y, so it can never match the parent being reordered.
  static std::string parent_of(const ReorderTarget& target) {
    return std::string_view(target.table) == "pages" ? "P" : "X";
  }
  std::string reorder(const ReorderTarget& target, const json& ids) {
    // Builds, for example, an object holding "projectId":"P" and "pageIds":["b","a"] for
    // reorder_pages.
    return json{{target.parent_key, parent_of(target)}, {target.list_key, ids}}.dump();
  }
  std::string positions(const ReorderTarget& target) {
    return rows(std::string("SELECT id, position FROM ") + target.table + " WHERE id IN ('a','b','c','f') ORDER BY id");
  }
};

TEST_F(Reorder, NumbersTheListedRowsOfTheParent) {
  struct Case {
    json ids;
    const char* positions;
  };
  // Worked case: in ["a","nope","c","a"], "nope" matches no row but still uses index 1. c gets 2,
  // and a is set twice, so it keeps its last index, 3. b is not listed and keeps 11.
  const Case cases[] = {
      {json::array(), "a|10|\nb|11|\nc|12|\nf|20|\n"},
      {json::array({"b", "a"}), "a|1|\nb|0|\nc|12|\nf|20|\n"},
      // A row of another parent uses up its index and stays as it is.
      {json::array({"f", "a"}), "a|1|\nb|11|\nc|12|\nf|20|\n"},
      {json::array({"a", "nope", "c", "a"}), "a|3|\nb|11|\nc|2|\nf|20|\n"},
  };
  for (const auto& target : kTargets) {
    for (const auto& c : cases) {
      // Positions are reset before every case, because all cases share one fixture and each case's
      // result depends on the starting values 10, 11, 12 and 20.
      sql(std::string("UPDATE ") + target.table +
          " SET position = CASE id WHEN 'a' THEN 10 WHEN 'b' THEN 11 WHEN 'c' THEN 12 ELSE 20 END");
      EXPECT_EQ(app.ok_text(target.command, reorder(target, c.ids)), "null") << target.command;
      EXPECT_EQ(positions(target), c.positions) << target.command << " " << c.ids.dump();
    }
  }
}

TEST_F(Reorder, AFailingStatementRollsBackTheWholeCall) {
  for (const auto& target : kTargets) {
    // c comes third in the list, so the updates of b and a run before the trigger aborts. The
    // unchanged positions then show those earlier updates were undone too.
    sql(std::string("CREATE TRIGGER refuse_c BEFORE UPDATE OF position ON ") + target.table +
        " WHEN NEW.id = 'c' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const std::string before = positions(target);
    EXPECT_EQ(app.error(target.command, reorder(target, json::array({"b", "a", "c"}))),
              "error returned from database: (code: 1811) refused")
        << target.command;
    EXPECT_EQ(positions(target), before) << target.command;
    // The trigger is dropped so the next target can create one under the same name.
    sql("DROP TRIGGER refuse_c");
  }
}

TEST_F(Reorder, RefusesAListOfNonTexts) {
  for (const auto& target : kTargets) {
    EXPECT_EQ(app.error(target.command, reorder(target, json::array({1}))),
              std::string("invalid args `") + target.list_key + "` for command `" + target.command +
                  "`: invalid type: integer `1`, expected a string");
  }
}

}  // namespace
}  // namespace lumora::testing
