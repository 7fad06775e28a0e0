/*
 * Writes a MediaItem as JSON, derives an item id from a content hash, and checks ids before they
 * are used as file names.
 */
#include "course/media_item.h"

#include "course/record_fields.h"
#include "course/record_writer.h"

namespace lumora {

void write_record(std::string& out, const MediaItem& item) { write_record_members(out, item); }

std::string media_id_for_hash(std::string_view content_hash) {
  // substr keeps a hash shorter than 16 characters whole.
  return "media-" + std::string(content_hash.substr(0, 16));
}

bool is_plain_file_name(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

}  // namespace lumora
