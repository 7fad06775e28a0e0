/*
 * Tests the import_project command through the fixture. Small builders make minimal project, page
 * and block records, and ProjectImport wraps the four lists into one call body. The tests check
 * several behaviours: records are stored as given; importing a project again replaces its pages
 * and blocks and drops its media links and build cache; a repeated id keeps the last record; and
 * any failing row rolls back every write while other projects stay untouched. Ill-formed lists are
 * refused with the reader's own text before anything is written.
 */
#include "course_fixture.h"

namespace lumora::testing {
namespace {

// The timestamps are explicit, so tests can see they are stored as passed rather than stamped at
// import.
json project_record(std::string_view id, std::int64_t created = 10, std::int64_t updated = 20) {
  return {{"id", id}, {"name", "Imported"}, {"createdAt", created}, {"updatedAt", updated}};
}
json page_record(std::string_view id, std::string_view project_id, std::int64_t position = 0) {
  return {{"id", id}, {"projectId", project_id}, {"title", "P"}, {"position", position}};
}
json block_record(std::string_view id, std::string_view page_id, json fields = json::object()) {
  json block{{"id", id}, {"pageId", page_id}, {"componentKey", "callout"}, {"position", 0}};
  // update overwrites keys already set, so fields can also replace the position or componentKey
  // given here.
  block.update(fields);
  return block;
}

class ProjectImport : public CourseTest {
 protected:
  // All four lists are always sent; the test that needs a missing key builds its own body.
  std::string import_args(const json& project, const json& pages, const json& subsections, const json& blocks) {
    return json{{"project", project}, {"pages", pages}, {"subsections", subsections}, {"blocks", blocks}}.dump();
  }
  void import_ok(const json& project, const json& pages, const json& subsections, const json& blocks) {
    // A successful import answers JSON null.
    EXPECT_EQ(app.ok_text("import_project", import_args(project, pages, subsections, blocks)), "null");
  }
  std::string import_error(const json& project, const json& pages, const json& subsections, const json& blocks) {
    return app.error("import_project", import_args(project, pages, subsections, blocks));
  }
};

TEST_F(ProjectImport, StoresRecordsAsGiven) {
  // Pages a and b share position 5 and are stored without renumbering. The subsection's empty ref
  // stays an empty string, not NULL.
  import_ok(project_record("p", 10, 20),
            json::array({page_record("a", "p", 5), page_record("b", "p", 5), page_record("c", "p", 9)}),
            json::array({{{"id", "s"}, {"pageId", "a"}, {"title", "S"}, {"position", 3}, {"ref", ""}}}),
            // The nested block comes before its container: top-level blocks are written first.
            json::array({block_record("n", "a", {{"parentId", "t"}, {"slot", "left"}}),
                         block_record("t", "a", {{"subsectionId", "s"}, {"props", {{"b", 1}, {"a", 2}}}}),
                         block_record("u", "a", {{"props", R"({"b":1, "a":2})"}})}));

  EXPECT_EQ(rows("SELECT created_at, updated_at FROM projects"), "10|20|\n");
  EXPECT_EQ(rows("SELECT id, position FROM pages ORDER BY id"), "a|5|\nb|5|\nc|9|\n");
  EXPECT_EQ(rows("SELECT id, ref FROM subsections"), "s||\n");
  // Object props are stored as compact text with keys sorted, string props as the string verbatim,
  // and missing props as {}. A missing parentId, slot or subsectionId is stored as NULL.
  EXPECT_EQ(rows("SELECT id, parent_id, slot, subsection_id, props FROM blocks ORDER BY id"),
            "n|t|left|NULL|{}|\n"
            "t|NULL|NULL|s|{\"a\":2,\"b\":1}|\n"
            "u|NULL|NULL|NULL|{\"b\":1, \"a\":2}|\n");
}

TEST_F(ProjectImport, OverItselfReplacesTheWholeCourse) {
  import_ok(project_record("p"), json::array({page_record("old", "p")}), json::array(),
            json::array({block_record("b", "old")}));
  // Gives project p a media link and a build cache row, which the next import must remove.
  sql("INSERT INTO media VALUES ('media-1','image','a.png','image/png',1,'h',NULL,NULL,1);"
      "INSERT INTO project_media VALUES ('p','media-1',1);"
      "INSERT INTO build_cache (project_id, built_at, output_path) VALUES ('p',1,'x')");

  // The same ids again are this project's own rows, not another project's.
  import_ok(project_record("p", 1, 2), json::array({page_record("old", "p", 4), page_record("new", "p", 5)}),
            json::array(), json::array({block_record("b", "new")}));
  // Page "old" is kept under its id with its new position, and block b now sits on page "new".
  EXPECT_EQ(rows("SELECT id, position FROM pages ORDER BY id"), "new|5|\nold|4|\n");
  EXPECT_EQ(rows("SELECT id, page_id FROM blocks"), "b|new|\n");
  // The sum is zero only if both tables are empty for p.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_media") + scalar("SELECT COUNT(*) FROM build_cache"), 0);

  // Empty lists remove every page but keep the project row itself.
  import_ok(project_record("p"), json::array(), json::array(), json::array());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM pages"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects"), 1);
}

TEST_F(ProjectImport, RepeatedIdsWithinOneImportLeaveTheLastOne) {
  // Neither block has an id, so both take the same empty id and the second replaces the first, as
  // page "a" at position 2 replaces position 1.
  import_ok(project_record("p"), json::array({page_record("a", "p", 1), page_record("a", "p", 2)}), json::array(),
            json::array({{{"pageId", "a"}, {"componentKey", "first"}, {"position", 0}},
                         {{"pageId", "a"}, {"componentKey", "second"}, {"position", 1}}}));
  EXPECT_EQ(rows("SELECT id, position FROM pages"), "a|2|\n");
  EXPECT_EQ(rows("SELECT id, component_key FROM blocks"), "|second|\n");
}

TEST_F(ProjectImport, AFailingRowRollsBackEverything) {
  // Another project, and an earlier import of this one, that a failed import must leave alone.
  import_ok(project_record("other"), json::array({page_record("op", "other")}),
            json::array({{{"id", "os"}, {"pageId", "op"}, {"title", "S"}, {"position", 0}}}),
            json::array({block_record("ob", "op")}));
  import_ok(project_record("p"), json::array({page_record("a", "p")}), json::array(),
            json::array({block_record("keep", "a")}));
  // A snapshot of the course tables, compared after each failed import to prove nothing changed.
  const std::string before = course_rows();

  struct Case {
    const char* name;
    json pages;
    json subsections;
    json blocks;
    const char* error;
  };
  const json own_page = json::array({page_record("a", "p")});
  // The "mid" case fails because "top" is written first as a top-level block, and "deep" then
  // needs "mid", which the list gives only later. A nested block must follow its container unless
  // that container is top-level. Ownership is decided by who already holds an id, whatever
  // projectId the record names.
  const Case cases[] = {
      {"block of an unknown page", own_page, json::array(), json::array({block_record("x", "nope")}),
       "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
      {"nested in a nested container listed after it", own_page, json::array(),
       json::array({block_record("top", "a"), block_record("deep", "a", {{"parentId", "mid"}}),
                    block_record("mid", "a", {{"parentId", "top"}})}),
       "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
      {"block nested in itself", own_page, json::array(), json::array({block_record("self", "a", {{"parentId", "self"}})}),
       "Block \"self\" cannot be placed inside itself or inside a block nested in it."},
      {"page of another project", json::array({page_record("op", "p")}), json::array(), json::array(),
       "Cannot import this project: page \"op\" already belongs to another project."},
      {"page id of another project under that project", json::array({page_record("op", "other")}), json::array(),
       json::array(), "Cannot import this project: page \"op\" already belongs to another project."},
      {"subsection of another project", own_page,
       json::array({{{"id", "os"}, {"pageId", "a"}, {"title", "S"}, {"position", 0}}}), json::array(),
       "Cannot import this project: subsection \"os\" already belongs to another project."},
      {"block of another project", own_page, json::array(), json::array({block_record("ob", "a")}),
       "Cannot import this project: block \"ob\" already belongs to another project."},
  };
  for (const auto& c : cases) {
    // The new timestamps 1 and 1 differ from the stored 10 and 20, so the snapshot also shows the
    // project row was not updated.
    EXPECT_EQ(import_error(project_record("p", 1, 1), c.pages, c.subsections, c.blocks), c.error) << c.name;
    EXPECT_EQ(course_rows(), before) << c.name;
  }
}

TEST_F(ProjectImport, RefusesIllFormedListsBeforeWriting) {
  const json page_without_id = {{"projectId", "p"}, {"title", "P"}, {"position", 0}};
  struct Case {
    json pages;
    json blocks;
    const char* error;
  };
  // Each case is refused with the reader's text naming the list, and nothing is written.
  const Case cases[] = {
      {json::object(), json::array(), "invalid args `pages` for command `import_project`: invalid type: map, expected a sequence"},
      {json::array({page_without_id}), json::array(), "invalid args `pages` for command `import_project`: missing field `id`"},
      {json::array(), json::array({json::array({"b", "a"})}),
       "invalid args `blocks` for command `import_project`: invalid length 5, expected struct Block with 12 elements"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(import_error(project_record("p"), c.pages, json::array(), c.blocks), c.error);
  }
  // The body leaves out the subsections key entirely.
  EXPECT_EQ(app.error("import_project", json{{"project", project_record("p")}, {"pages", json::array()}}.dump()),
            "invalid args `subsections` for command `import_project`: command import_project missing required key "
            "subsections");
  // No refused call wrote even the project row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects"), 0);
}

// The record lists as the front end may write them: blanks anywhere, brackets, commas and
// escaped quotes inside strings, and refusals after records that were read.
TEST_F(ProjectImport, ReadsRecordListsFromTheirTextWithTheReadersErrors) {
  const std::string project = R"("project":{"id":"p","name":"N","createdAt":1,"updatedAt":2})";
  const std::string page = R"({"id":"a","projectId":"p","title":"[x], {y} \"z\"","position":0})";
  const std::string block = R"({"id":"b","pageId":"a","componentKey":"k","position":1,"props":{"t":"],[","n":[1,[2]]}})";
  // 120 nested arrays, used below as a block's props and stored as this exact text.
  const std::string deep = std::string(120, '[') + std::string(120, ']');
  // The body is built as raw text, so the lists keep exactly the blanks and escapes each case puts
  // in them.
  const auto body = [&](const std::string& pages, const std::string& blocks) {
    return "{" + project + R"(,"pages":)" + pages + R"(,"subsections":[],"blocks":)" + blocks + "}";
  };
  const std::string pages_error = "invalid args `pages` for command `import_project`: ";
  const std::string blocks_error = "invalid args `blocks` for command `import_project`: ";
  struct Case {
    std::string args;
    std::string error;  // empty: imported
  };
  // The second success replaces the first, since it imports the same project. The failing cases
  // come after a block that was read, and they roll back, so the rows from the second case remain.
  const Case cases[] = {
      {body(" [ " + page + " ] ", "[\n" + block + " ,\t" + block + "\n]"), ""},
      {body("[" + page + "]", "[" + block + R"(,{"id":"d","pageId":"a","componentKey":"k","position":0,"props":)" + deep + "}]"), ""},
      {body("[]", "[" + block + ",5]"), blocks_error + "invalid type: integer `5`, expected struct Block"},
      {body("[]", "[" + block + ",null]"), blocks_error + "invalid type: null, expected struct Block"},
      {body("[]", "[" + block + R"(,"x"])"), blocks_error + "invalid type: string \"x\", expected struct Block"},
      {body("[]", "[" + block + R"(,{"id":"c","pageId":"a","componentKey":"k","position":1.5}])"),
       blocks_error + "invalid type: floating point `1.5`, expected i64"},
      {body("[]", R"([{"pageId":"a","componentKey":"k"}])"), blocks_error + "missing field `position`"},
      {body("[]", R"([["b","a","s","p","l","k","r",0,{},{},null,{},7]])"),
       blocks_error + "invalid length 13, expected fewer elements in array"},
      {body("[" + page + ",[]]", "[]"), pages_error + "invalid length 0, expected struct Page with 7 elements"},
      {body("null", "[]"), pages_error + "invalid type: null, expected a sequence"},
      {body(R"("pages")", "[]"), pages_error + "invalid type: string \"pages\", expected a sequence"},
      {body("[1,2]", "[]"), pages_error + "invalid type: integer `1`, expected struct Page"},
      {body("[]", "{}"), blocks_error + "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) {
    // call returns the whole Answer; an empty expected error means the import succeeded.
    const Answer answer = app.call("import_project", c.args);
    EXPECT_EQ(answer.ok ? "" : answer.error, c.error) << c.args;
  }
  // Block b's object props are stored with keys sorted, and the brackets and comma inside the
  // string are kept. The deep props are stored unchanged.
  EXPECT_EQ(rows("SELECT id, props FROM blocks ORDER BY id"),
            "b|{\"n\":[1,[2]],\"t\":\"],[\"}|\nd|" + deep + "|\n");
  // The title is stored decoded: the escaped quotes become plain quotes.
  EXPECT_EQ(rows("SELECT title FROM pages"), "[x], {y} \"z\"|\n");
}

}  // namespace
}  // namespace lumora::testing
