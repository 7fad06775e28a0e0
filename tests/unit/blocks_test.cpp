/*
 * Drives the block commands through the CourseTest app: list, create, update and delete. Create
 * ignores the given id and position and appends to the end of the block's sibling set. For
 * top-level blocks that set is the page plus subsection; for nested blocks it is the parent plus
 * slot. Update writes the whole row and refuses parent cycles, and delete removes nested blocks at
 * every depth. Some tests change rows with raw SQL to set up positions or loops the commands would
 * not make.
 */
#include <limits>

#include "course_fixture.h"

namespace lumora::testing {
namespace {

class BlockCommands : public CourseTest {
 protected:
  // Each test starts with a fresh project, two pages and a subsection on the first page.
  void SetUp() override {
    project = new_project();
    page = new_page(project);
    other_page = new_page(project);
    subsection = new_subsection(page);
  }
  // Creates a block with `fields` and returns the position create assigned. An empty `on_page`
  // means the default page.
  std::int64_t position_of(const json& fields, std::string_view on_page = {}) {
    return new_block(on_page.empty() ? page : on_page, fields)["position"].get<std::int64_t>();
  }
  // update_block with `fields` over the block as create_block answered it.
  std::string update_args(json block, const json& fields) {
    // json::update overwrites only the named keys, so update_block gets a complete block with just
    // those fields changed.
    block.update(fields);
    return json{{"block", block}}.dump();
  }

  std::string project, page, other_page, subsection;
};

TEST_F(BlockCommands, ListIsEmptyForAPageWithoutBlocks) {
  EXPECT_EQ(app.ok_text("list_blocks", json{{"pageId", page}}.dump()), "[]");
  // An unknown page id also lists as empty rather than failing.
  EXPECT_EQ(app.ok_text("list_blocks", R"({"pageId":"nope"})"), "[]");
}

TEST_F(BlockCommands, CreateAnswersAFreshIdAndTheEndOfItsSiblingSet) {
  // The given id "mine" and position 40 are ignored: the answer has a new 36-character id and
  // position 0, as the first of its set. The props come back with keys sorted ("a" before "b"),
  // unset links are null, and progression and animation default to {}.
  const std::string text = app.ok_text(
      "create_block",
      json{{"block", {{"id", "mine"}, {"pageId", page}, {"componentKey", "tabs"}, {"position", 40}, {"ref", "r"},
                      {"props", {{"b", 1}, {"a", 2}}}, {"xapiOverride", "emit()"}}}}
          .dump());
  const json block = json::parse(text);
  const std::string id = block["id"].get<std::string>();
  EXPECT_NE(id, "mine");
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(text, R"({"id":")" + id + R"(","pageId":")" + page +
                      R"(","subsectionId":null,"parentId":null,"slot":null,"componentKey":"tabs","ref":"r",)"
                      R"x("position":0,"props":{"a":2,"b":1},"progression":{},"xapiOverride":"emit()","animation":{}})x");
  EXPECT_EQ(app.ok_text("list_blocks", json{{"pageId", page}}.dump()), "[" + text + "]");
}

TEST_F(BlockCommands, PositionsFollowTheSiblingSets) {
  const auto first = new_block(page);
  EXPECT_EQ(first["position"], 0);
  // The next position is the highest plus one, not a count. After position 0 is deleted, the
  // highest is 1, so the next is 2.
  EXPECT_EQ(position_of({}), 1);
  app.ok("delete_block", json{{"blockId", first["id"]}}.dump());
  EXPECT_EQ(position_of({}), 2);  // gaps stay: the highest position decides

  // A subsection, and the same subsection id on another page, are sets of their own.
  EXPECT_EQ(position_of({{"subsectionId", subsection}}), 0);
  EXPECT_EQ(position_of({{"subsectionId", subsection}}), 1);
  // The same subsection id on another page starts its own set at 0.
  EXPECT_EQ(position_of({{"subsectionId", subsection}}, other_page), 0);
  EXPECT_EQ(position_of({}, other_page), 0);

  // Nested sets: container and slot only; no slot and the empty slot are one set.
  const auto container = new_block(page)["id"].get<std::string>();
  // Nested sets ignore page and subsection: no slot and "" share a set (0, then 1), and another
  // page continues the same set at 2.
  EXPECT_EQ(position_of({{"parentId", container}, {"slot", ""}}), 0);
  EXPECT_EQ(position_of({{"parentId", container}}), 1);
  EXPECT_EQ(position_of({{"parentId", container}, {"subsectionId", subsection}}, other_page), 2);
  EXPECT_EQ(position_of({{"parentId", container}, {"slot", "left"}}), 0);
}

TEST_F(BlockCommands, ListIsInPositionOrderWithEqualPositionsInTheOrderStored) {
  // Sibling sets share a page, so equal positions are common: top level, a subsection, nested.
  std::vector<std::string> stored;
  // Gives stored[0] and stored[2] positions 0 and 1 at top level, stored[1] 0 in the subsection,
  // and stored[3] 0 nested under stored[0]. Moving stored[0] to 5 then leaves two blocks tied at
  // 0, which must list in insertion order.
  for (const json& fields : {json::object(), json{{"subsectionId", subsection}}, json::object()})
    stored.push_back(new_block(page, fields)["id"].get<std::string>());
  stored.push_back(new_block(page, {{"parentId", stored[0]}})["id"].get<std::string>());
  sql("UPDATE blocks SET position = 5 WHERE id = '" + stored[0] + "'");
  const std::vector<std::string> expected{stored[1], stored[3], stored[2], stored[0]};  // 0, 0, 1, 5
  std::vector<std::string> listed;
  for (const auto& block : app.ok("list_blocks", json{{"pageId", page}}.dump())) listed.push_back(block["id"]);
  EXPECT_EQ(listed, expected);
  // The order comes from an index, not from sorting the page's rows.
  EXPECT_EQ(rows("EXPLAIN QUERY PLAN SELECT * FROM blocks WHERE page_id = 'p' ORDER BY position ASC")
                .find("TEMP B-TREE"),
            std::string::npos);
}

TEST_F(BlockCommands, CreateStoresNothingWhenItCannotBePlaced) {
  // An unknown parent fails on the foreign key.
  EXPECT_EQ(app.error("create_block", json{{"block", {{"pageId", page}, {"componentKey", "k"}, {"position", 0},
                                                      {"parentId", "nope"}}}}
                                          .dump()),
            "error returned from database: (code: 787) FOREIGN KEY constraint failed");
  const auto last = new_block(page);
  // With every position at the largest int64, the next position would overflow, so create must
  // refuse instead of wrapping. The count of 1 shows neither failing create stored a row.
  sql("UPDATE blocks SET position = 9223372036854775807");
  EXPECT_EQ(app.error("create_block", json{{"block", {{"pageId", page}, {"componentKey", "k"}, {"position", 0}}}}.dump()),
            "There is no position left after 9223372036854775807: the list is already at the largest position.");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM blocks"), 1);
  // Another sibling set still has room.
  EXPECT_EQ(position_of({{"subsectionId", subsection}}), 0);
}

TEST_F(BlockCommands, UpdateWritesOnlyThatRow) {
  // The update moves the block to another page, accepts position 7 as given, stores a plain string
  // as props, and clears ref and xapiOverride through nulls.
  const auto container = new_block(page, {{"ref", "r"}, {"xapiOverride", "x"}});
  const auto nested = new_block(page, {{"parentId", container["id"]}, {"subsectionId", subsection}});
  EXPECT_EQ(app.ok_text("update_block", update_args(container, {{"pageId", other_page}, {"componentKey", "tabs"},
                                                                {"position", 7}, {"props", "plain"}, {"ref", nullptr},
                                                                {"xapiOverride", nullptr}})),
            "null");
  // The expected text lists the columns separated by "|", with NULL for cleared values.
  EXPECT_EQ(rows("SELECT page_id, component_key, position, ref, props, xapi_override FROM blocks WHERE id = '" +
                 container["id"].get<std::string>() + "'"),
            other_page + "|tabs|7|NULL|plain|NULL|\n");
  // The nested block stays on the old page.
  EXPECT_EQ(app.ok("list_blocks", json{{"pageId", page}}.dump())[0]["id"], nested["id"]);
  EXPECT_EQ(app.error("update_block", update_args(nested, {{"subsectionId", "nope"}})),
            "error returned from database: (code: 787) FOREIGN KEY constraint failed");
  // An unknown block id still answers null, not an error.
  EXPECT_EQ(app.ok_text("update_block", update_args(nested, {{"id", "nope"}})), "null");
}

// Setting the parent to the block itself, its child or its grandchild is refused with the same
// message. The unchanged course_rows show nothing was written.
TEST_F(BlockCommands, UpdateRefusesAParentInsideTheBlock) {
  const auto top = new_block(page);
  const auto middle = new_block(page, {{"parentId", top["id"]}});
  const auto bottom = new_block(page, {{"parentId", middle["id"]}});
  const auto aside = new_block(page);
  const std::string before = course_rows();
  const std::string refusal =
      "Block \"" + top["id"].get<std::string>() + "\" cannot be placed inside itself or inside a block nested in it.";
  for (const auto& parent : {top["id"], middle["id"], bottom["id"]}) {
    EXPECT_EQ(app.error("update_block", update_args(top, {{"parentId", parent}})), refusal) << parent;
  }
  EXPECT_EQ(course_rows(), before);

  EXPECT_EQ(app.ok_text("update_block", update_args(top, {{"parentId", aside["id"]}})), "null");
  // A loop already in the table does not trap the walk.
  sql("UPDATE blocks SET parent_id = '" + top["id"].get<std::string>() + "' WHERE id = '" +
      aside["id"].get<std::string>() + "'");
  // After the raw SQL, top and aside are each other's parent. Moving `loose` under top walks that
  // loop and must still finish and succeed.
  const auto loose = new_block(page);
  EXPECT_EQ(app.ok_text("update_block", update_args(loose, {{"parentId", top["id"]}})), "null");
}

// The grandchild sits on the other page but is still deleted through its parent chain. The kept
// block keeps position 1, so positions are not renumbered, and an unknown id answers null.
TEST_F(BlockCommands, DeleteTakesNestedBlocksAtEveryDepth) {
  const auto top = new_block(page);
  const auto middle = new_block(page, {{"parentId", top["id"]}});
  new_block(other_page, {{"parentId", middle["id"]}});
  const auto kept = new_block(page);
  EXPECT_EQ(app.ok_text("delete_block", json{{"blockId", top["id"]}}.dump()), "null");
  EXPECT_EQ(rows("SELECT id, position FROM blocks"), kept["id"].get<std::string>() + "|1|\n");
  EXPECT_EQ(app.ok_text("delete_block", R"({"blockId":"nope"})"), "null");
}

TEST_F(BlockCommands, RefusesBlockArgumentsBeforeWriting) {
  struct Case {
    json block;
    const char* reason;
  };
  // Each case is refused during argument decoding. That includes 3.0 for an integer position, and
  // the block given as an array.
  const Case cases[] = {
      {{{"pageId", "p"}, {"componentKey", "k"}}, "missing field `position`"},
      {{{"pageId", "p"}, {"componentKey", "k"}, {"position", 3.0}}, "invalid type: floating point `3.0`, expected i64"},
      {json::array({"id", "p"}), "invalid length 5, expected struct Block with 12 elements"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app.error("create_block", json{{"block", c.block}}.dump()),
              std::string("invalid args `block` for command `create_block`: ") + c.reason);
  }
  // A count of zero shows that none of the refused calls wrote a row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM blocks"), 0);
}

}  // namespace
}  // namespace lumora::testing
