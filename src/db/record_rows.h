#pragma once
// Reads the stored records from a database row: columns by name; the error is the driver's
// column text. RowJsonWriter writes such a row as the record's JSON object straight from its
// columns, with the same checks and error texts as the readers. Both are made from the
// record's field table (course/field_table.h).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "course/record_fields.h"
#include "course/record_writer.h"
#include "course/records.h"
#include "db/sqlite.h"
#include "util/result.h"

namespace lumora::db {

Result<Project> project_from_row(const Statement& row);
Result<Page> page_from_row(const Statement& row);
Result<Subsection> subsection_from_row(const Statement& row);
Result<Block> block_from_row(const Statement& row);

// The check a field's column must pass for its member, with the driver's texts: an integer
// member needs an INTEGER, an optional text NULL or text, a text a TEXT (or a BLOB).
template <class Field>
Status check_field_column(const Statement& row, const Field& field, int column) {
  using Member = typename Field::member_type;
  if constexpr (std::is_same_v<Member, std::int64_t>) {
    return row.expect_integer_at(column, field.column);
  } else {
    if (std::is_same_v<Member, std::optional<std::string>> && row.is_null_at(column)) return {};
    return row.expect_text_at(column, field.column);
  }
}

// Reads every field of Record from its column, by name; the first failing column ends it.
template <class Record>
Result<Record> record_from_row(const Statement& row) {
  Record record;
  Status status;
  for_each_field<Record>([&](const auto& field) {
    if (!status) return;
    auto column = row.column_index(field.column);
    if (!column) {
      status = fail(std::move(column).error());
      return;
    }
    status = check_field_column(row, field, *column);
    if (!status) return;
    auto& member = record.*field.member;
    using Member = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, std::int64_t>) {
      member = row.integer_at(*column);
    } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
      if (!row.is_null_at(*column)) member = row.text_at(*column);
    } else {
      member = row.text_at(*column);
    }
  });
  LUMORA_CHECK(status);
  return record;
}

// Appends each row of one statement as the JSON object that write_record gives for the
// record read from it, without making the record: columns are looked up by name on the
// first row only, every row's columns are checked in field order, and a failing row
// appends nothing whole (the caller drops the text).
template <class Record>
class RowJsonWriter {
 public:
  Status operator()(std::string& out, const Statement& row) {
    Status status;
    for_each_field<Record>([&](const auto& field) {
      if (!status) return;
      status = check(row, field, columns_[static_cast<std::size_t>(field.column_place - 1)]);
    });
    LUMORA_CHECK(status);
    resolved_ = true;
    write_record_fields<Record>(out, Source{row, columns_});
    return {};
  }

 private:
  // The column index of each field, at its place in the column list (Field::column_place).
  using Columns = std::array<int, field_count<Record>>;

  template <class Field>
  Status check(const Statement& row, const Field& field, int& column) {
    if (!resolved_) {
      LUMORA_TRY(column, row.column_index(field.column));
    }
    return check_field_column(row, field, column);
  }

  // The checked row as the writer's source of field values.
  struct Source {
    const Statement& row;
    const Columns& columns;
    template <class Field>
    int column(const Field& field) const {
      return columns[static_cast<std::size_t>(field.column_place - 1)];
    }
    template <class Field>
    std::int64_t integer(const Field& field) const {
      return row.integer_at(column(field));
    }
    template <class Field>
    std::string_view text(const Field& field) const {
      return row.text_view_at(column(field));
    }
    template <class Field>
    std::optional<std::string_view> optional_text(const Field& field) const {
      const int index = column(field);
      if (row.is_null_at(index)) return std::nullopt;
      return row.text_view_at(index);
    }
  };

  Columns columns_{};
  bool resolved_ = false;
};

}  // namespace lumora::db
