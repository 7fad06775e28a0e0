#pragma once
// Reads the four course records from a database row: columns by name; the error is the
// driver's column text.

#include "course/records.h"
#include "db/sqlite.h"
#include "util/result.h"

namespace lumora::db {

Result<Project> project_from_row(const Statement& row);
Result<Page> page_from_row(const Statement& row);
Result<Subsection> subsection_from_row(const Statement& row);
Result<Block> block_from_row(const Statement& row);

}  // namespace lumora::db
