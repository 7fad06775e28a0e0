#pragma once
// Binds a stored record to the statements that write it, from its field table
// (course/record_fields.h). An absent optional field binds NULL.
//
// bind_row_columns fills the column list of the statements that write whole rows (the
// create commands and the import): each field at its column_place, which is the table's
// column order (checked below against the schema for every stored record), as every such
// INSERT lists the columns (checked where each is written, statement_fits_schema).
//
// bind_named_columns fills each "?" of an UPDATE with the field whose column the text
// names before it, so the text alone says which value goes where.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "course/record_fields.h"
#include "db/sql_columns.h"
#include "db/sqlite.h"

namespace lumora::db {

template <class Record>
void bind_row_columns(Statement& statement, const Record& record) {
  for_each_field<Record>([&](const auto& field) { statement.bind(field.column_place, record.*field.member); });
}

// True when the record's columns, by column_place, are the columns of `table` in `schema`,
// in the table's order.
template <class Record>
constexpr bool columns_follow_table(std::string_view schema, std::string_view table) {
  const std::string_view definition = sql::table_definition(schema, table);
  if (sql::column_count(definition) != field_count<Record>) return false;
  bool follow = true;
  for_each_field<Record>([&](const auto& field) {
    follow = follow && sql::column(definition, static_cast<std::size_t>(field.column_place - 1)) == field.column;
  });
  return follow;
}

// The index, in JSON order, of the field of Record stored in `column`; field_count when none is.
template <class Record>
constexpr std::size_t field_of_column(std::string_view column) {
  std::size_t index = 0;
  std::size_t found = field_count<Record>;
  for_each_field<Record>([&](const auto& field) {
    if (field.column == column && found == field_count<Record>) found = index;
    ++index;
  });
  return found;
}

// For each "?" of Sql, the index of the field of Record whose column the text names before it.
template <const std::string_view& Sql, class Record>
constexpr auto kFieldsOfPlaceholders = [] {
  std::array<std::size_t, sql::placeholder_count(Sql)> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = field_of_column<Record>(sql::placeholder_column(Sql, i));
  return fields;
}();

template <const std::string_view& Sql, class Record>
void bind_named_columns(Statement& statement, const Record& record) {
  constexpr auto& fields = kFieldsOfPlaceholders<Sql, Record>;
  static_assert(std::ranges::all_of(fields, [](std::size_t field) { return field < field_count<Record>; }),
                "each \"?\" of the statement stands after the column of a field of the record");
  [&]<std::size_t... placeholder>(std::index_sequence<placeholder...>) {
    (statement.bind(static_cast<int>(placeholder + 1),
                    record.*field_at<Record, kFieldsOfPlaceholders<Sql, Record>[placeholder]>().member),
     ...);
  }(std::make_index_sequence<fields.size()>());
}

}  // namespace lumora::db
