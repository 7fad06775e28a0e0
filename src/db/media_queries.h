#pragma once
// The shared statements of the media library. Each runs as a single statement on the
// pool, outside any transaction; database failures are passed up unchanged.

#include <optional>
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

}  // namespace lumora::db
