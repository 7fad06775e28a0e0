#include "db/record_rows.h"

#include <optional>
#include <type_traits>

#include "course/record_fields.h"

namespace lumora::db {

namespace {

// Reads every field of Record from its column, by name; the first failing column ends it.
template <class Record>
Result<Record> read_row(const Statement& row) {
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

}  // namespace

Result<Project> project_from_row(const Statement& row) { return read_row<Project>(row); }
Result<Page> page_from_row(const Statement& row) { return read_row<Page>(row); }
Result<Subsection> subsection_from_row(const Statement& row) { return read_row<Subsection>(row); }
Result<Block> block_from_row(const Statement& row) { return read_row<Block>(row); }

}  // namespace lumora::db
