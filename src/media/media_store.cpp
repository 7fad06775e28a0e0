#include "media/media_store.h"

#include <sys/stat.h>

#include <cerrno>

#include "db/media_queries.h"
#include "media/confine_path.h"
#include "media/file_io.h"
#include "media/media_id_lock.h"
#include "util/clock.h"
#include "util/os_error.h"

namespace lumora {

namespace {

namespace fs = std::filesystem;

bool file_is_missing(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

Status create_media_dir(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(os_error_text(error));
  return {};
}

// A duplicate's file that went missing is written again from the content at hand, which
// is the same content (same hash of the bytes received, same cleaning).
Status restore_missing_file(const fs::path& folder, const MediaItem& existing, ItemContent& content) {
  LUMORA_CHECK(create_media_dir(folder));
  auto path = item_file_path(folder, existing.id);
  if (!path || !file_is_missing(*path)) {
    content.discard();
    return {};
  }
  return content.place_at(*path);
}

}  // namespace

fs::path media_dir(const fs::path& data_dir) { return data_dir / "media"; }

fs::path spool_dir(const fs::path& data_dir) { return data_dir / "media-tmp"; }

Result<fs::path> item_file_path(const fs::path& folder, std::string_view id) {
  if (!is_plain_file_name(id)) return fail(std::string(kPathNotUsable));
  return confine_path(folder, folder / fs::path(std::string(id)));
}

Status BytesContent::place_at(const fs::path& item_file) { return write_file_replacing(item_file, bytes_); }

Status SpoolContent::place_at(const fs::path& item_file) {
  if (!replacement_) return move_file_replacing(spool_file_, item_file);
  const auto& text = *replacement_;
  LUMORA_CHECK(write_file_replacing(
      item_file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  remove_file_quietly(spool_file_);
  return {};
}

void SpoolContent::discard() { remove_file_quietly(spool_file_); }

Result<MediaItem> store_media_item(db::Pool& pool, const fs::path& folder, const NewItem& details,
                                   ItemContent& content) {
  const std::string id = media_id_for_hash(details.content_hash);
  const auto held = MediaIdLocks::instance().lock(id);
  LUMORA_TRY(auto same_content, db::fetch_media_by_hash(pool, details.content_hash));
  if (!same_content) {
    LUMORA_TRY(auto same_id, db::fetch_media(pool, id));
    if (same_id && same_id->content_hash != details.content_hash) {
      content.discard();
      return fail(std::string(kMediaIdTaken));
    }
    same_content = std::move(same_id);
  }
  if (same_content) {
    LUMORA_CHECK(restore_missing_file(folder, *same_content, content));
    return std::move(*same_content);
  }

  LUMORA_CHECK(create_media_dir(folder));
  LUMORA_TRY(const fs::path item_file, item_file_path(folder, id));
  LUMORA_CHECK(content.place_at(item_file));

  MediaItem item{
      .id = id,
      .kind = details.kind,
      .filename = details.filename,
      .mime_type = details.mime_type,
      .size_bytes = details.size_bytes,
      .content_hash = details.content_hash,
      .external_url = details.external_url,
      .folder = std::nullopt,
      .created_at = now_ms(),
  };
  if (auto inserted = db::insert_media(pool, item); !inserted) {
    // No row, so no file either: a file without its row is reachable by no command.
    remove_file_quietly(item_file);
    return fail(std::move(inserted).error());
  }
  return item;
}

Status delete_media_item(db::Pool& pool, const fs::path& folder, std::string_view id) {
  const auto held = MediaIdLocks::instance().lock(id);
  LUMORA_TRY(const auto item, db::fetch_media(pool, id));
  if (!item) return fail(std::string(kNoSuchMedia));
  // The row goes first: a failed statement then leaves the item whole, and a file whose
  // removal fails is replaced by the next store of its content.
  LUMORA_CHECK(db::delete_media(pool, id));
  if (const auto path = item_file_path(folder, id)) remove_file_quietly(*path);
  return {};
}

}  // namespace lumora
