#pragma once
// Storing items in the library: one file per content under "media" in the data folder,
// one row per content in `media`, de-duplicated by the content hash.
//
// Thread-safe: storing and deleting hold the media id's lock (media/media_id_lock.h), so
// whatever calls for one id run at the same time, each ends with the row and its file
// both present or both gone. Readers take no lock: a reader that meets a delete may find
// the row but not the file.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "course/media_item.h"
#include "db/pool.h"
#include "util/result.h"

namespace lumora {

inline constexpr std::string_view kMediaIdTaken =
    "A different file with the same media id is already in the library.";
inline constexpr std::string_view kNoSuchMedia = "No such media item.";

// The library's folder, data_dir / "media".
std::filesystem::path media_dir(const std::filesystem::path& data_dir);
// The spool folder of chunked uploads, data_dir / "media-tmp".
std::filesystem::path spool_dir(const std::filesystem::path& data_dir);

// The confined path of an item's file, media_dir/<id>. Only an id that is one plain path
// component names a file; any other id is "That path is not usable.".
Result<std::filesystem::path> item_file_path(const std::filesystem::path& media_dir, std::string_view id);

// What a new item records about itself besides its id and time.
struct NewItem {
  std::string kind;
  std::string filename;
  std::string mime_type;
  std::int64_t size_bytes = 0;
  std::string content_hash;  // of the bytes received
  std::optional<std::string> external_url;
};

// The bytes an item's file will hold, wherever they wait.
class ItemContent {
 public:
  virtual ~ItemContent() = default;
  // Puts the whole content at `item_file`, replacing a file of that name atomically.
  virtual Status place_at(const std::filesystem::path& item_file) = 0;
  // The content is not needed (a duplicate or a refusal).
  virtual void discard() = 0;
};

// Bytes held in memory.
class BytesContent final : public ItemContent {
 public:
  explicit BytesContent(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  Status place_at(const std::filesystem::path& item_file) override;
  void discard() override {}

 private:
  std::span<const std::uint8_t> bytes_;
};

// A finished upload's spool file, optionally to be stored as `replacement` (cleaned text)
// instead of its own bytes. The spool file is gone once the content is placed or discarded.
class SpoolContent final : public ItemContent {
 public:
  SpoolContent(std::filesystem::path spool_file, std::optional<std::string> replacement)
      : spool_file_(std::move(spool_file)), replacement_(std::move(replacement)) {}
  Status place_at(const std::filesystem::path& item_file) override;
  void discard() override;

 private:
  std::filesystem::path spool_file_;
  std::optional<std::string> replacement_;
};

// Stores a content: an existing item with the same hash is answered unchanged (its file is
// written again when it has gone missing); an id held by another content is refused with
// kMediaIdTaken; otherwise the file is placed and the row inserted. A failed insert
// removes the placed file again. `media_dir` is the library's folder (media_dir above).
Result<MediaItem> store_media_item(db::Pool& pool, const std::filesystem::path& media_dir, const NewItem& details,
                                   ItemContent& content);

// Deletes an item: kNoSuchMedia when the id is not in the library; otherwise the row (and
// its selections) and then its file, when the id names one. A file that cannot be removed
// is left without its row.
Status delete_media_item(db::Pool& pool, const std::filesystem::path& media_dir, std::string_view id);

}  // namespace lumora
