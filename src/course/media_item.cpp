#include "course/media_item.h"

#include "util/json_writer.h"

namespace lumora {

void write_record(std::string& out, const MediaItem& item) {
  JsonObjectWriter(out)
      .text("id", item.id)
      .text("kind", item.kind)
      .text("filename", item.filename)
      .text("mimeType", item.mime_type)
      .integer("sizeBytes", item.size_bytes)
      .text("contentHash", item.content_hash)
      .omitted_when_absent("externalUrl", item.external_url)
      .omitted_when_absent("folder", item.folder)
      .integer("createdAt", item.created_at);
}

std::string media_id_for_hash(std::string_view content_hash) {
  return "media-" + std::string(content_hash.substr(0, 16));
}

bool is_plain_file_name(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

}  // namespace lumora
