#include "course/media_item.h"

#include "util/json.h"

namespace lumora {

void write_record(std::string& out, const MediaItem& item) {
  const auto text = [&](std::string_view key, std::string_view value) {
    out += '"';
    out += key;
    out += "\":";
    out += json_quote(value);
  };
  out += '{';
  text("id", item.id);
  out += ',';
  text("kind", item.kind);
  out += ',';
  text("filename", item.filename);
  out += ',';
  text("mimeType", item.mime_type);
  out += ",\"sizeBytes\":" + std::to_string(item.size_bytes) + ',';
  text("contentHash", item.content_hash);
  if (item.external_url) {
    out += ',';
    text("externalUrl", *item.external_url);
  }
  if (item.folder) {
    out += ',';
    text("folder", *item.folder);
  }
  out += ",\"createdAt\":" + std::to_string(item.created_at) + '}';
}

std::string media_id_for_hash(std::string_view content_hash) {
  return "media-" + std::string(content_hash.substr(0, 16));
}

bool is_plain_file_name(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

}  // namespace lumora
