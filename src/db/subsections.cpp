/*
 * Binds each subsection command to its fixed SQL text and hands it to a shared helper: inserts go
 * through append_row with a count query, updates through run_record_statement keyed by the
 * statement text, deletes through run_statement, and reorders through reorder_rows. Each statement
 * that writes record fields is checked against the schema at compile time.
 */
#include "db/subsections.h"

#include "db/append_row.h"
#include "db/record_binds.h"
#include "db/reorder.h"
#include "db/run_statement.h"
#include "db/schema_batch.h"

namespace lumora::db {

namespace {

// Counts the rows already on one page; insert_subsection passes it with position_is_count, and the
// page id is its only parameter.
constexpr std::string_view kCountSubsections = "SELECT COUNT(*) FROM subsections WHERE page_id = ?";
constexpr std::string_view kInsertSubsection =
    "INSERT INTO subsections (id, page_id, title, position, ref, settings)\n"
    "             VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kUpdateSubsection =
    "UPDATE subsections SET page_id=?, title=?, position=?, ref=?, settings=? WHERE id=?";
constexpr std::string_view kDeleteSubsection = "DELETE FROM subsections WHERE id = ?";
// The page_id condition means an id that belongs to another page matches no row and keeps its
// position.
constexpr std::string_view kReorderSubsections = "UPDATE subsections SET position = ? WHERE id = ? AND page_id = ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kInsertSubsection.size() == 108);
static_assert(statement_fits_schema(kInsertSubsection) && statement_fits_schema(kUpdateSubsection) &&
              statement_fits_schema(kReorderSubsections));

}  // namespace

Status insert_subsection(Pool& pool, Subsection& subsection) {
  return append_row(pool, subsection, kInsertSubsection, kCountSubsections, &position_is_count,
                    std::string_view(subsection.page_id));
}

Status update_subsection(Pool& pool, const Subsection& subsection) {
  return run_record_statement<kUpdateSubsection>(pool, subsection);
}

Status delete_subsection(Pool& pool, std::string_view subsection_id) {
  return run_statement(pool, kDeleteSubsection, subsection_id);
}

Status reorder_subsections(Pool& pool, std::string_view page_id, const std::vector<std::string>& ids) {
  return reorder_rows(pool, kReorderSubsections, page_id, ids);
}

}  // namespace lumora::db
