/*
 * Writes pages for the page commands. An insert appends after the project's other pages, an update
 * rewrites a page's own fields, a delete removes one page by id, and a reorder assigns positions
 * from a list of ids. The statements are fixed texts checked at compile time, and the insert is
 * also checked for an exact length.
 */
#include "db/pages.h"

#include "db/append_row.h"
#include "db/record_binds.h"
#include "db/reorder.h"
#include "db/run_statement.h"
#include "db/schema_batch.h"

namespace lumora::db {

namespace {

// The count of a project's pages gives a new page's position: with pages at 0, 1 and 2, the count
// is 3 and the new page goes to 3.
constexpr std::string_view kCountPages = "SELECT COUNT(*) FROM pages WHERE project_id = ?";
constexpr std::string_view kInsertPage =
    "INSERT INTO pages (id, project_id, title, position, ref, cover_image, settings)\n"
    "             VALUES (?, ?, ?, ?, ?, ?, ?)";
// project_id is not in the SET list, so an update cannot move a page to another project; the id is
// bound last, for WHERE.
constexpr std::string_view kUpdatePage =
    "UPDATE pages SET title=?, position=?, ref=?, cover_image=?, settings=? WHERE id=?";
constexpr std::string_view kDeletePage = "DELETE FROM pages WHERE id = ?";
// Matching on project_id as well means an id from another project updates no row.
constexpr std::string_view kReorderPages = "UPDATE pages SET position = ? WHERE id = ? AND project_id = ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kInsertPage.size() == 121);
static_assert(statement_fits_schema(kInsertPage) && statement_fits_schema(kUpdatePage) &&
              statement_fits_schema(kReorderPages));

}  // namespace

Status insert_page(Pool& pool, Page& page) {
  // The page's own project_id is the id bound to kCountPages, so only pages of that project are
  // counted.
  return append_row(pool, page, kInsertPage, kCountPages, &position_is_count, std::string_view(page.project_id));
}

Status update_page(Pool& pool, const Page& page) { return run_record_statement<kUpdatePage>(pool, page); }

Status delete_page(Pool& pool, std::string_view page_id) { return run_statement(pool, kDeletePage, page_id); }

Status reorder_pages(Pool& pool, std::string_view project_id, const std::vector<std::string>& page_ids) {
  return reorder_rows(pool, kReorderPages, project_id, page_ids);
}

}  // namespace lumora::db
