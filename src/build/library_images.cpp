/*
 * Looks up each referenced library item in the database and skips videos with a warning. Every
 * other item's file is read from data_dir/media, and its bytes become a data URL keyed by the
 * item's id.
 */
#include "build/library_images.h"

#include <cstdio>

#include <fmt/format.h>

#include "course/media_item.h"
#include "db/media_queries.h"
#include "media/confine_path.h"
#include "media/data_url.h"
#include "util/read_file.h"

namespace lumora {

namespace {

void warn_video_not_inlined(const MediaItem& item) {
  const std::string line = fmt::format(
      "warning: the library video \"{}\" will not play in the exported package.{:22}Point the block at an "
      "external stream URL to make it playable.\n",
      item.filename, "");
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

Result<std::filesystem::path> library_file(const std::filesystem::path& media_dir, const std::string& id) {
  // A refused id and a path that confine_path rejects give the same message, so the error does not
  // say which check failed.
  const auto refused = [&] { return fail(fmt::format("Library image {} is not where it should be.", id)); };
  // An id that is_plain_file_name refuses is never joined to the media folder.
  if (!is_plain_file_name(id)) return refused();
  auto confined = confine_path(media_dir, media_dir / id);
  if (!confined) return refused();
  return std::move(*confined);
}

}  // namespace

Result<MediaMap> load_library_images(db::Pool& pool, const std::filesystem::path& data_dir, const MediaIdSet& ids) {
  const auto media_dir = data_dir / "media";
  MediaMap map;
  for (const auto& id : ids) {
    LUMORA_TRY(const auto item, db::fetch_media(pool, id));
    if (!item) return fail(fmt::format("A referenced library image ({}) is missing. Re-add it in the media library.", id));
    if (item->kind == "video") {
      warn_video_not_inlined(*item);
      continue;
    }
    LUMORA_TRY(const auto path, library_file(media_dir, id));
    auto bytes = read_file_bytes(path);
    if (!bytes) return fail(fmt::format("Reading library image {}: {}", id, bytes.error()));
    map.emplace(id, data_url(item->mime_type, *bytes));
  }
  return map;
}

}  // namespace lumora
