#include "db/media_queries.h"

#include "db/course_queries.h"
#include "db/run_statement.h"

namespace lumora::db {

namespace {

Result<std::optional<MediaItem>> fetch_one(Pool& pool, std::string_view sql, std::string_view key) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(sql));
  statement.bind(1, key);
  LUMORA_TRY(const bool row, statement.step());
  if (!row) return std::optional<MediaItem>();
  LUMORA_TRY(auto item, media_from_row(statement));
  return std::optional<MediaItem>(std::move(item));
}

}  // namespace

Result<MediaItem> media_from_row(const Statement& row) {
  MediaItem item;
  LUMORA_TRY(item.id, row.text("id"));
  LUMORA_TRY(item.kind, row.text("kind"));
  LUMORA_TRY(item.filename, row.text("filename"));
  LUMORA_TRY(item.mime_type, row.text("mime_type"));
  LUMORA_TRY(item.size_bytes, row.integer("size_bytes"));
  LUMORA_TRY(item.content_hash, row.text("content_hash"));
  LUMORA_TRY(item.external_url, row.optional_text("external_url"));
  LUMORA_TRY(item.folder, row.optional_text("folder"));
  LUMORA_TRY(item.created_at, row.integer("created_at"));
  return item;
}

Result<std::optional<MediaItem>> fetch_media(Pool& pool, std::string_view id) {
  return fetch_one(pool, "SELECT * FROM media WHERE id = ?", id);
}

Result<std::optional<MediaItem>> fetch_media_by_hash(Pool& pool, std::string_view content_hash) {
  return fetch_one(pool, "SELECT * FROM media WHERE content_hash = ?", content_hash);
}

Status insert_media(Pool& pool, const MediaItem& item) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement,
             connection->prepare("INSERT INTO media (id, kind, filename, mime_type, size_bytes, content_hash, "
                                 "external_url, folder, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  statement.bind_all(item.id, item.kind, item.filename, item.mime_type, item.size_bytes, item.content_hash,
                     item.external_url, item.folder, item.created_at);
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
  LUMORA_TRY(auto statement, connection->prepare("SELECT * FROM media ORDER BY created_at DESC"));
  return rows_json(statement, &media_from_row);
}

Result<std::string> list_project_media_json(Pool& pool, std::string_view project_id) {
  LUMORA_TRY(auto connection, pool.acquire());
  return fetch_rows_json(*connection,
                         "SELECT m.* FROM media m JOIN project_media pm ON pm.media_id = m.id "
                         "WHERE pm.project_id = ? ORDER BY pm.added_at DESC",
                         project_id, &media_from_row);
}

Status set_media_external_url(Pool& pool, std::string_view id, const std::optional<std::string>& url) {
  return run_statement(pool, "UPDATE media SET external_url = ? WHERE id = ?", url, id);
}

Status set_media_folder(Pool& pool, std::string_view id, const std::optional<std::string>& folder) {
  return run_statement(pool, "UPDATE media SET folder = ? WHERE id = ?", folder, id);
}

Status add_project_media(Pool& pool, std::string_view project_id, std::string_view media_id,
                         std::int64_t added_at_ms) {
  return run_statement(pool, "INSERT OR IGNORE INTO project_media (project_id, media_id, added_at) VALUES (?, ?, ?)",
                       project_id, media_id, added_at_ms);
}

Status remove_project_media(Pool& pool, std::string_view project_id, std::string_view media_id) {
  return run_statement(pool, "DELETE FROM project_media WHERE project_id = ? AND media_id = ?", project_id, media_id);
}

}  // namespace lumora::db
