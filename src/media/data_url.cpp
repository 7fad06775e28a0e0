/*
 * Assembles a data URL from the checked media type and the base64 text of the bytes.
 */
#include "media/data_url.h"

#include "media/media_type.h"
#include "util/base64.h"

namespace lumora {

std::string data_url(std::string_view mime_type, std::string_view bytes) {
  const std::string_view type = data_url_media_type(mime_type);
  std::string url = "data:";
  // Reserves room for "data:", the type, ";base64," and the padded base64 length: 4 bytes give (4
  // + 2) / 3 * 4 = 8 characters.
  url.reserve(url.size() + type.size() + 8 + (bytes.size() + 2) / 3 * 4);
  url += type;
  url += ";base64,";
  url += base64_encode(bytes);
  return url;
}

}  // namespace lumora
