/*
 * Plain functions that read one row into each of four records, each one the field-table reader
 * record_from_row made for that record.
 */
#include "db/record_rows.h"

namespace lumora::db {

Result<Project> project_from_row(const Statement& row) { return record_from_row<Project>(row); }
Result<Page> page_from_row(const Statement& row) { return record_from_row<Page>(row); }
Result<Subsection> subsection_from_row(const Statement& row) { return record_from_row<Subsection>(row); }
Result<Block> block_from_row(const Statement& row) { return record_from_row<Block>(row); }

}  // namespace lumora::db
