#pragma once
// The shared statements of the media library. Each runs as a single statement on the
// pool, outside any transaction; database failures are passed up unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "course/media_item.h"
#include "db/pool.h"
#include "db/sqlite.h"
#include "util/result.h"

namespace lumora::db {

Result<MediaItem> media_from_row(const Statement& row);
Result<std::optional<MediaItem>> fetch_media(Pool& pool, std::string_view id);
Result<std::optional<MediaItem>> fetch_media_by_hash(Pool& pool, std::string_view content_hash);
Status insert_media(Pool& pool, const MediaItem& item);
// The item's selection rows go with it (cascading foreign key).
Status delete_media(Pool& pool, std::string_view id);

// The whole library, and one project's selection, as the JSON arrays that the list commands
// answer: newest first, by creation and by the time the item joined the project.
Result<std::string> list_media_json(Pool& pool);
Result<std::string> list_project_media_json(Pool& pool, std::string_view project_id);

Status set_media_external_url(Pool& pool, std::string_view id, const std::optional<std::string>& url);
Status set_media_folder(Pool& pool, std::string_view id, const std::optional<std::string>& folder);

// Adding an item a project already holds keeps the time it first joined.
Status add_project_media(Pool& pool, std::string_view project_id, std::string_view media_id,
                         std::int64_t added_at_ms);
Status remove_project_media(Pool& pool, std::string_view project_id, std::string_view media_id);

}  // namespace lumora::db
