/*
 * Runs the statements on the projects table, each on a connection taken from the pool and prepared
 * from its cache. Listing writes the rows straight to JSON, insert binds the whole record by
 * column place, update binds each "?" by the column named before it, and delete binds only the id.
 */
#include "db/projects.h"

#include "db/course_queries.h"
#include "db/record_binds.h"
#include "db/record_rows.h"
#include "db/run_statement.h"
#include "db/schema_batch.h"

namespace lumora::db {

namespace {

constexpr std::string_view kProjectsByRecency = "SELECT * FROM projects ORDER BY updated_at DESC";
constexpr std::string_view kInsertProject =
    "INSERT INTO projects (id, name, created_at, updated_at, metadata, h5p_settings)\n"
    "             VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kUpdateProject =
    "UPDATE projects SET name=?, updated_at=?, metadata=?, h5p_settings=? WHERE id=?";
constexpr std::string_view kDeleteProject = "DELETE FROM projects WHERE id = ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kInsertProject.size() == 118);
// The build stops when the INSERT no longer lists all six projects columns in table order with six
// values, or when the UPDATE puts a "?" after a column the table lacks.
static_assert(statement_fits_schema(kInsertProject) && statement_fits_schema(kUpdateProject));

}  // namespace

Result<std::string> list_projects_json(Pool& pool) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(kProjectsByRecency));
  return rows_json<Project>(statement);
}

Status insert_project(Pool& pool, const Project& project) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(kInsertProject));
  bind_row_columns(statement, project);
  return statement.run();
}

Status update_project(Pool& pool, const Project& project, std::int64_t updated_at) {
  // A copy, so the caller's record keeps its own updated_at.
  Project updated = project;
  updated.updated_at = updated_at;
  return run_record_statement<kUpdateProject>(pool, updated);
}

Status delete_project(Pool& pool, std::string_view project_id) {
  return run_statement(pool, kDeleteProject, project_id);
}

}  // namespace lumora::db
