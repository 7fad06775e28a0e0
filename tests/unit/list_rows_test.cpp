// The list commands write their rows straight from the columns. Whatever a row holds, the
// answer must be what the record writer gives for the record read from that row, and a
// column of the wrong type must fail with the reader's text.

#include "course_fixture.h"
#include "db/course_queries.h"
#include "db/record_rows.h"
#include "util/json_writer.h"

namespace lumora::testing {
namespace {

class ListRows : public CourseTest {
 protected:
  void SetUp() override {
    sql("INSERT INTO projects VALUES ('p', 'Course', 1, 100, '{}', '{}')");
    sql("INSERT INTO pages (id, project_id, title, position, settings) VALUES ('pg', 'p', 'Page', 0, '{}')");
  }

  // The answer the record writer gives for the rows that `query` reads with `reader`.
  template <class Record>
  std::string written_from_records(std::string_view query, std::string_view id,
                                   Result<Record> (*reader)(const db::Statement&)) {
    auto connection = app.state().db->acquire();
    EXPECT_TRUE(connection.has_value());
    auto records = db::fetch_rows(**connection, query, id, reader);
    EXPECT_TRUE(records.has_value()) << records.error();
    return records ? records_json(*records) : std::string();
  }
};

TEST_F(ListRows, EveryKindOfStoredTextIsWrittenAsTheRecordWriterWritesIt) {
  // Text values the fast paths copy and those they must leave to the full rules; the long
  // ones reach past a 16-byte block before their special byte.
  const std::vector<std::string> texts = {
      "'plain'",
      "''",
      "'a run of plain ASCII text longer than sixteen bytes'",
      "'a run of plain ASCII text longer than sixteen \"quoted\" bytes'",
      "'back\\slash past sixteen bytes of text'",
      "'tab' || char(9) || 'and a line feed' || char(10)",
      "'Café – ünïcode past the first block of sixteen'",
      "CAST(X'41C328' AS TEXT)",  // a broken UTF-8 sequence
      "X'4142'",                  // a BLOB where text is expected
      "'del ' || char(127)",
  };
  // JSON-text columns: compact texts are copied, the others written by the full rule.
  const std::vector<std::string> props = {
      "'{}'",
      "'{\"a\":1,\"b\":[true,null,\"x\"]}'",
      "'{ \"b\": 1, \"a\": 2 }'",
      "'{\"title\":\"a string longer than sixteen bytes with \\\"escapes\\\" and \\\\ inside\"}'",
      "'{\"t\":\"\\u00e9\"}'",
      "'{\"t\":\"é and more text than one block holds\"}'",
      "'{\"n\":-0,\"f\":1.50}'",
      "'not json at all'",
      "'\"a text\"'",
      "''",
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string n = std::to_string(i);
    const std::string& json_text = props[i % props.size()];
    const std::string optional = i % 3 == 0 ? "NULL" : texts[(i + 1) % texts.size()];
    sql("INSERT INTO subsections (id, page_id, title, position, ref, settings) VALUES ('s" + n + "', 'pg', " +
        texts[i] + ", " + n + ", " + optional + ", " + json_text + ")");
    sql("INSERT INTO blocks VALUES ('b" + n + "', 'pg', " + (i % 2 ? "'s0'" : "NULL") + ", NULL, " + optional +
        ", " + texts[i] + ", " + std::to_string(i / 2) + ", " + optional + ", " + json_text + ", " +
        props[(i + 3) % props.size()] + ", " + optional + ", " + props[(i + 5) % props.size()] + ")");
    sql("INSERT INTO pages (id, project_id, title, position, ref, cover_image, settings) VALUES ('pg" + n +
        "', 'p', " + texts[i] + ", " + n + ", " + optional + ", " + optional + ", " + json_text + ")");
    sql("INSERT INTO projects VALUES ('p" + n + "', " + texts[i] + ", 1, " + n + ", " + json_text + ", " +
        props[(i + 1) % props.size()] + ")");
  }

  EXPECT_EQ(app.ok_text("list_blocks", R"({"pageId":"pg"})"),
            written_from_records("SELECT * FROM blocks WHERE page_id = ? ORDER BY position ASC", "pg",
                                 &db::block_from_row));
  EXPECT_EQ(app.ok_text("list_subsections", R"({"pageId":"pg"})"),
            written_from_records("SELECT * FROM subsections WHERE page_id = ? ORDER BY position ASC", "pg",
                                 &db::subsection_from_row));
  EXPECT_EQ(app.ok_text("list_pages", R"({"projectId":"p"})"),
            written_from_records("SELECT * FROM pages WHERE project_id = ? ORDER BY position ASC", "p",
                                 &db::page_from_row));
  EXPECT_EQ(app.ok_text("list_projects", "{}"),
            written_from_records("SELECT * FROM projects WHERE ?1 = ?1 ORDER BY updated_at DESC", "", &db::project_from_row));
}

TEST_F(ListRows, AColumnOfTheWrongTypeFailsTheListWithTheReadersText) {
  // Text columns turn what is stored into text; integer columns keep text, reals and blobs.
  const std::vector<std::pair<std::string, std::string>> positions = {
      {"'first'", "TEXT"}, {"1.5", "REAL"}, {"X'00'", "BLOB"}};
  for (const auto& [value, type] : positions) {
    sql("DELETE FROM blocks");
    sql("INSERT INTO blocks (id, page_id, component_key, position) VALUES ('b0', 'pg', 'k', 0), ('b1', 'pg', 'k', " +
        value + ")");
    const std::string error =
        "error occurred while decoding column \"position\": mismatched types; expected INTEGER, found " + type;
    EXPECT_EQ(app.error("list_blocks", R"({"pageId":"pg"})"), error) << value;
    auto connection = app.state().db->acquire();
    ASSERT_TRUE(connection.has_value());
    auto read = db::fetch_rows(**connection, "SELECT * FROM blocks WHERE page_id = ?", "pg", &db::block_from_row);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), error);
  }
  // The first failing column in field order decides, on whichever row it is found.
  sql("UPDATE projects SET created_at = 'then', updated_at = 'now'");
  EXPECT_EQ(app.error("list_projects", "{}"),
            "error occurred while decoding column \"created_at\": mismatched types; expected INTEGER, found TEXT");
  sql("UPDATE projects SET created_at = 1, updated_at = 2");
  sql("INSERT INTO projects VALUES ('q', 'Later', 1, 'now', '{}', '{}')");
  EXPECT_EQ(app.error("list_projects", "{}"),
            "error occurred while decoding column \"updated_at\": mismatched types; expected INTEGER, found TEXT");
  // A good list afterwards is whole again.
  sql("DELETE FROM projects WHERE id = 'q'");
  sql("UPDATE blocks SET position = 1 WHERE id = 'b1'");
  EXPECT_EQ(app.ok("list_blocks", R"({"pageId":"pg"})").size(), 2u);
  EXPECT_EQ(app.ok("list_projects", "{}").size(), 1u);
}

}  // namespace
}  // namespace lumora::testing
