/*
 * Uses a record defined only here, Note, with its RecordFields table, to check that every form
 * generated from that table carries all six fields: reading and writing JSON, the compile request
 * object, reading a JSON list, binding rows, reading rows and writing a row as JSON. Compile-time
 * asserts also check that column places, a table schema and SQL statements agree with the table,
 * including cases they must refuse. Each field's kind decides how an absent value appears: ref is
 * left out, tag is written as null, and body is JSON held as text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "build/course_json.h"
#include "course/field_table.h"
#include "course/record_list_reader.h"
#include "course/record_reader.h"
#include "course/record_writer.h"
#include "db/record_binds.h"
#include "db/record_rows.h"
#include "db/sql_columns.h"
#include "support/test_env.h"

namespace lumora {

// A record of this test alone, with no code of its own beyond its field table: every form
// of a stored record must carry each of its fields, `tag` as much as the others.
struct Note {
  std::string id;
  std::string title;
  std::int64_t position = 0;
  std::optional<std::string> ref;
  std::optional<std::string> tag;
  std::string body = "{}";
  bool operator==(const Note&) const = default;
};

template <>
struct RecordFields<Note> {
  static constexpr std::string_view name = "Note";
  // Each field gives a JSON key, a column name, a column place, a kind and the member; tuple order
  // is the order JSON members are written, so ref comes before position, while places 1 to 6
  // follow the schema's columns.
  static constexpr auto fields = std::make_tuple(field("id", "id", 1, FieldKind::text, &Note::id),
                                                 field("title", "title", 2, FieldKind::text, &Note::title),
                                                 field("ref", "ref", 4, FieldKind::omitted_when_absent, &Note::ref),
                                                 field("position", "position", 3, FieldKind::integer, &Note::position),
                                                 field("tag", "tag", 5, FieldKind::nullable, &Note::tag),
                                                 field("body", "body", 6, FieldKind::json_text, &Note::body));
};

namespace {

constexpr std::string_view kNotesSchema =
    "CREATE TABLE IF NOT EXISTS notes (\n"
    "  id TEXT PRIMARY KEY,\n"
    "  title TEXT NOT NULL,\n"
    "  position INTEGER NOT NULL,\n"
    "  ref TEXT,\n"
    "  tag TEXT,\n"
    "  body TEXT NOT NULL DEFAULT '{}'\n"
    ")";
constexpr std::string_view kInsertNote = "INSERT INTO notes (id, title, position, ref, tag, body) VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kUpdateNote = "UPDATE notes SET body = ?, tag=? WHERE id = ?";
// Checked at compile time, so a table whose places or columns drift from the schema fails to
// build.
static_assert(column_places_are_complete<Note>() && db::columns_follow_table<Note>(kNotesSchema, "notes"));
static_assert(db::sql::names_table_columns(kInsertNote, kNotesSchema) &&
              db::sql::names_table_columns(kUpdateNote, kNotesSchema));
// The checks refuse what they are there for.
static_assert(!db::sql::names_table_columns("INSERT INTO notes (id, position, title, ref, tag, body) VALUES "
                                            "(?, ?, ?, ?, ?, ?)",
                                            kNotesSchema));
// Refused for leaving out the body column.
static_assert(!db::sql::names_table_columns("INSERT INTO notes (id, title, position, ref, tag) VALUES (?, ?, ?, ?, ?)",
                                            kNotesSchema));
// Refused for naming a column the schema does not have.
static_assert(!db::sql::names_table_columns("UPDATE notes SET colour = ? WHERE id = ?", kNotesSchema));
// Refused because this schema puts ref after tag while their places are 4 and 5.
static_assert(!db::columns_follow_table<Note>("CREATE TABLE IF NOT EXISTS notes (id TEXT, title TEXT, position "
                                              "INTEGER, tag TEXT, ref TEXT, body TEXT)",
                                              "notes"));

// body arrives as an object and is held as text with its keys sorted, so {"b":1,"a":[]} becomes
// {"a":[],"b":1}; ref is absent and reads as nullopt.
constexpr std::string_view kNoteJson = R"({"id":"n","title":"T","position":2,"tag":"x","body":{"b":1,"a":[]}})";
const Note kNote{"n", "T", 2, std::nullopt, "x", R"({"a":[],"b":1})"};

std::string written(const Note& note) {
  std::string out;
  write_record_members(out, note);
  return out;
}

TEST(RecordFields, EveryJsonFormCarriesEachFieldOfTheTable) {
  const auto read = read_record_fields<Note>(json::parse(kNoteJson));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, kNote);
  EXPECT_EQ(written(kNote), R"({"id":"n","title":"T","position":2,"tag":"x","body":{"a":[],"b":1}})");
  // An absent ref is left out, but an absent tag is written as null, and body text "{}" is written
  // as the object {}.
  EXPECT_EQ(written(Note{"n", "T", 2, "r", std::nullopt, "{}"}),
            R"({"id":"n","title":"T","ref":"r","position":2,"tag":null,"body":{}})");
  // The compile request object lists keys alphabetically and leaves out the absent ref.
  EXPECT_EQ(compile_request_object(kNote).dump(), R"({"body":{"a":[],"b":1},"id":"n","position":2,"tag":"x","title":"T"})");

  EXPECT_EQ(read_record_fields<Note>(json::parse(R"(["n","T"])")).error(),
            "invalid length 3, expected struct Note with 6 elements");
  // position and id are present, so the error names the first missing field, title.
  EXPECT_EQ(read_record_fields<Note>(json::parse(R"({"id":"n","position":1})")).error(), "missing field `title`");
  EXPECT_EQ(read_record_fields<Note>(json::parse(R"({"id":"n","title":"T","position":1,"tag":7})")).error(),
            "invalid type: integer `7`, expected a string");

  // The import's one pass, and the element-by-element reading it falls back to (an escaped key).
  const std::string list = "[" + std::string(kNoteJson) + R"(,{"id":"m","title":"U","position":0}])";
  const std::string escaped = "[" + std::string(kNoteJson).replace(2, 2, "\\u0069d") + "]";
  // ref, tag and body missing from the JSON take their defaults: nullopt, nullopt and "{}".
  const Note bare{"m", "U", 0, std::nullopt, std::nullopt, "{}"};
  EXPECT_EQ(read_record_list<Note>(list), (std::vector<Note>{kNote, bare}));
  EXPECT_EQ(read_record_list<Note>(escaped), std::vector<Note>{kNote});
  // One element with a wrong type fails the whole list with the same message as a single record.
  EXPECT_EQ(read_record_list<Note>(R"([{"id":"n","title":"T","position":1,"tag":7}])").error(),
            "invalid type: integer `7`, expected a string");
}

TEST(RecordFields, TheRowsCarryEachFieldOfTheTable) {
  testing::TempDir dir;
  auto connection = db::Connection::open({dir.path() / "notes.db"});
  ASSERT_TRUE(connection) << connection.error();
  ASSERT_TRUE((*connection)->execute(kNotesSchema));
  {
    auto insert = (*connection)->prepare(kInsertNote);
    ASSERT_TRUE(insert);
    // bind_row_columns binds all six fields by their column places.
    db::bind_row_columns(*insert, Note{"n", "T", 2, "r", "old", "[1]"});
    ASSERT_TRUE(insert->run());
  }
  {
    auto update = (*connection)->prepare(kUpdateNote);
    ASSERT_TRUE(update);
    // Only body, tag and id, the columns this statement names, are bound, so "ignored" and 9 never
    // reach the row and the stored ref "r" is kept although this Note has none.
    db::bind_named_columns<kUpdateNote>(*update, Note{"n", "ignored", 9, std::nullopt, "x", R"({"a":[],"b":1})"});
    ASSERT_TRUE(update->run());
  }
  auto select = (*connection)->prepare("SELECT * FROM notes");
  ASSERT_TRUE(select);
  // value_or(false) fails the test both on a step error and when no row comes back.
  ASSERT_TRUE(select->step().value_or(false));
  const Note stored{"n", "T", 2, "r", "x", R"({"a":[],"b":1})"};
  EXPECT_EQ(db::record_from_row<Note>(*select), stored);
  std::string from_row;
  // The row written straight to JSON must match the JSON written from the record read back.
  ASSERT_TRUE(db::RowJsonWriter<Note>()(from_row, *select));
  EXPECT_EQ(from_row, written(stored));
}

}  // namespace
}  // namespace lumora
