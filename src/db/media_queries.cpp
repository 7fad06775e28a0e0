/*
 * Reads and writes the media library and each project's selection from it, one statement per call
 * on a pooled connection. Single-item lookups go through fetch_one, which steps once and turns
 * that row into a MediaItem. Lists go straight to JSON through rows_json. Project membership lives
 * in project_media, joined to media for a project's list. Adding an item there uses INSERT OR
 * IGNORE, so adding it again keeps the first added_at.
 */
#include "db/media_queries.h"

#include "db/course_queries.h"
#include "db/record_binds.h"
#include "db/record_rows.h"
#include "db/run_statement.h"
#include "db/schema_batch.h"

namespace lumora::db {

namespace {

// insert_media fills these nine placeholders only through bind_row_columns, so this column list
// and the item's bound fields must change together.
constexpr std::string_view kInsertMedia =
    "INSERT INTO media (id, kind, filename, mime_type, size_bytes, content_hash, "
    "external_url, folder, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The new value is the first placeholder and the id the second, which is why the setters below
// pass the value before the id.
constexpr std::string_view kSetExternalUrl = "UPDATE media SET external_url = ? WHERE id = ?";
constexpr std::string_view kSetFolder = "UPDATE media SET folder = ? WHERE id = ?";
// If the pair is already present, the conflict is ignored rather than reported, and the existing
// row and its added_at stay as they were.
constexpr std::string_view kAddProjectMedia =
    "INSERT OR IGNORE INTO project_media (project_id, media_id, added_at) VALUES (?, ?, ?)";
static_assert(statement_fits_schema(kInsertMedia) && statement_fits_schema(kSetExternalUrl) &&
              statement_fits_schema(kSetFolder) && statement_fits_schema(kAddProjectMedia));

// The statement is stepped only once, so if the key matches several rows, only the first one
// SQLite returns is read.
Result<std::optional<MediaItem>> fetch_one(Pool& pool, std::string_view sql, std::string_view key) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(sql));
  statement.bind(1, key);
  LUMORA_TRY(const bool row, statement.step());
  // No matching row is an empty optional, not a failure.
  if (!row) return std::optional<MediaItem>();
  LUMORA_TRY(auto item, media_from_row(statement));
  return std::optional<MediaItem>(std::move(item));
}

}  // namespace

// The reader is exported so that other files can read media rows with the same column mapping.
Result<MediaItem> media_from_row(const Statement& row) { return record_from_row<MediaItem>(row); }

Result<std::optional<MediaItem>> fetch_media(Pool& pool, std::string_view id) {
  return fetch_one(pool, "SELECT * FROM media WHERE id = ?", id);
}

Result<std::optional<MediaItem>> fetch_media_by_hash(Pool& pool, std::string_view content_hash) {
  // Several items sharing a hash would yield whichever one SQLite returns first, because fetch_one
  // reads one row.
  return fetch_one(pool, "SELECT * FROM media WHERE content_hash = ?", content_hash);
}

Status insert_media(Pool& pool, const MediaItem& item) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(kInsertMedia));
  bind_row_columns(statement, item);
  return statement.run();
}

Status delete_media(Pool& pool, std::string_view id) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare("DELETE FROM media WHERE id = ?"));
  statement.bind_all(id);
  return statement.run();
}

Result<std::string> list_media_json(Pool& pool) {
  LUMORA_TRY(auto connection, pool.acquire());
  // Items with equal created_at come out in no defined order relative to each other.
  LUMORA_TRY(auto statement, connection->prepare("SELECT * FROM media ORDER BY created_at DESC"));
  return rows_json<MediaItem>(statement);
}

Result<std::string> list_project_media_json(Pool& pool, std::string_view project_id) {
  LUMORA_TRY(auto connection, pool.acquire());
  // The join lists only selection rows whose media item exists. The order is the time the item
  // joined the project, not when it was created.
  return fetch_rows_json<MediaItem>(*connection,
                                    "SELECT m.* FROM media m JOIN project_media pm ON pm.media_id = m.id "
                                    "WHERE pm.project_id = ? ORDER BY pm.added_at DESC",
                                    project_id);
}

Status set_media_external_url(Pool& pool, std::string_view id, const std::optional<std::string>& url) {
  // Argument order matches the placeholders: url for SET, then id for WHERE.
  return run_statement(pool, kSetExternalUrl, url, id);
}

Status set_media_folder(Pool& pool, std::string_view id, const std::optional<std::string>& folder) {
  return run_statement(pool, kSetFolder, folder, id);
}

Status add_project_media(Pool& pool, std::string_view project_id, std::string_view media_id,
                         std::int64_t added_at_ms) {
  return run_statement(pool, kAddProjectMedia, project_id, media_id, added_at_ms);
}

Status remove_project_media(Pool& pool, std::string_view project_id, std::string_view media_id) {
  // Removing a pair that is not selected matches no row and changes nothing.
  return run_statement(pool, "DELETE FROM project_media WHERE project_id = ? AND media_id = ?", project_id, media_id);
}

}  // namespace lumora::db
