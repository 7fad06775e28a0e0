#pragma once
// A library item: one row of `media`, one file "media/<id>" under the data folder. Its
// fields are described once, in course/record_fields.h.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lumora {

struct MediaItem {
  std::string id;            // "media-" + the first 16 digits of content_hash
  std::string kind;          // as the front end declared it; never checked
  std::string filename;
  std::string mime_type;
  std::int64_t size_bytes = 0;
  std::string content_hash;  // SHA-256 of the bytes received, 64 lowercase hex digits
  std::optional<std::string> external_url;
  std::optional<std::string> folder;
  std::int64_t created_at = 0;  // milliseconds since the Unix epoch
};

// The JSON object, keys in field order; externalUrl and folder are left out when absent.
void write_record(std::string& out, const MediaItem& item);

// "media-" + the first 16 hexadecimal digits of the content hash.
std::string media_id_for_hash(std::string_view content_hash);

// True when `id` is usable as one plain file name: non-empty, no "/", no NUL, not "." or "..".
bool is_plain_file_name(std::string_view id);

}  // namespace lumora
