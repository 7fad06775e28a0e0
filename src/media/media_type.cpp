/*
 * Checks a media type against the rule in media_type.h by splitting it at each ';', requiring the
 * first piece to be two names joined by '/' and every later piece two names joined by '='.
 * data_url_media_type uses the same check to choose between the stored type and the opaque one.
 */
#include "media/media_type.h"

#include <algorithm>
#include <ranges>

namespace lumora {

namespace {

constexpr std::string_view kOpaqueMediaType = "application/octet-stream";

bool is_name_char(char c) {
  constexpr std::string_view kSigns = "!$*+-.^_|~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kSigns.find(c) != std::string_view::npos;
}

bool is_name(std::string_view text) { return !text.empty() && std::ranges::all_of(text, is_name_char); }

// Two names joined by one `separator`; a second separator fails as a character of a name.
bool is_pair(std::string_view text, char separator) {
  const auto at = text.find(separator);
  return at != std::string_view::npos && is_name(text.substr(0, at)) && is_name(text.substr(at + 1));
}

}  // namespace

bool is_library_media_type(std::string_view text) {
  if (text.empty()) return true;
  bool first = true;
  // A trailing ';' yields an empty last piece, which has no separator, so "image/png;" is refused.
  for (const auto part : std::views::split(text, ';')) {
    if (!is_pair(std::string_view(part.begin(), part.end()), first ? '/' : '=')) return false;
    first = false;
  }
  return true;
}

std::string_view data_url_media_type(std::string_view stored) {
  return is_library_media_type(stored) ? stored : kOpaqueMediaType;
}

}  // namespace lumora
