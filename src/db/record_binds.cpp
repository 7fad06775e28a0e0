#include "db/record_binds.h"

#include "course/record_fields.h"

namespace lumora::db {

namespace {

template <class Record>
void bind_fields(Statement& statement, const Record& record) {
  for_each_field<Record>([&](const auto& field) { statement.bind(field.column_place, record.*field.member); });
}

}  // namespace

void bind_row_columns(Statement& statement, const Project& project) { bind_fields(statement, project); }
void bind_row_columns(Statement& statement, const Page& page) { bind_fields(statement, page); }
void bind_row_columns(Statement& statement, const Subsection& subsection) { bind_fields(statement, subsection); }
void bind_row_columns(Statement& statement, const Block& block) { bind_fields(statement, block); }

}  // namespace lumora::db
