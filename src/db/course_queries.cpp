/*
 * Runs the read-only course loads. Each function borrows a pooled connection, prepares one
 * statement with a single bound id, and then either reads every row into records through a row
 * reader or writes the rows straight into a JSON array. The connection goes back to the pool when
 * the borrowed handle leaves scope at return. The order of pages, subsections and blocks comes
 * only from the ORDER BY clauses.
 */
#include "db/course_queries.h"

#include "db/record_rows.h"

namespace lumora::db {

namespace {

constexpr std::string_view kProjectById = "SELECT * FROM projects WHERE id = ?";
constexpr std::string_view kPagesOfProject = "SELECT * FROM pages WHERE project_id = ? ORDER BY position ASC";
constexpr std::string_view kSubsectionsOfPage = "SELECT * FROM subsections WHERE page_id = ? ORDER BY position ASC";
// Blocks sort by their page's position first and by their own position second, so every block of
// the page at position 0 comes before any block of the page at 1. The join also drops blocks of
// other projects.
constexpr std::string_view kBlocksOfProject =
    "SELECT b.* FROM blocks b\n"
    "             JOIN pages p ON b.page_id = p.id\n"
    "             WHERE p.project_id = ?\n"
    "             ORDER BY p.position ASC, b.position ASC";

// The pooled connection is held only while fetch_rows runs; the returned vector owns its records
// after the connection has gone back.
template <class Record>
Result<std::vector<Record>> fetch_all(Pool& pool, std::string_view sql, std::string_view id,
                                      Result<Record> (*reader)(const Statement&)) {
  LUMORA_TRY(auto connection, pool.acquire());
  return fetch_rows(*connection, sql, id, reader);
}

}  // namespace

Result<std::optional<Project>> fetch_project(Pool& pool, std::string_view project_id) {
  LUMORA_TRY(auto projects, fetch_all(pool, kProjectById, project_id, &project_from_row));
  // An unknown id is not an error: no rows gives an empty optional. If several rows came back,
  // only the first would be kept.
  if (projects.empty()) return std::optional<Project>();
  return std::optional<Project>(std::move(projects.front()));
}

Result<std::vector<Page>> fetch_pages(Pool& pool, std::string_view project_id) {
  return fetch_all(pool, kPagesOfProject, project_id, &page_from_row);
}

Result<std::vector<Subsection>> fetch_subsections(Pool& pool, std::string_view page_id) {
  return fetch_all(pool, kSubsectionsOfPage, page_id, &subsection_from_row);
}

Result<std::string> pages_json(Pool& pool, std::string_view project_id) {
  LUMORA_TRY(auto connection, pool.acquire());
  // No records are built here; rows_json writes each row from its columns into the JSON text.
  return fetch_rows_json<Page>(*connection, kPagesOfProject, project_id);
}

Result<std::string> subsections_json(Pool& pool, std::string_view page_id) {
  LUMORA_TRY(auto connection, pool.acquire());
  return fetch_rows_json<Subsection>(*connection, kSubsectionsOfPage, page_id);
}

Result<std::vector<Block>> fetch_project_blocks(Pool& pool, std::string_view project_id) {
  return fetch_all(pool, kBlocksOfProject, project_id, &block_from_row);
}

}  // namespace lumora::db
