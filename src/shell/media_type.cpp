/*
 * Works out a served file's media type. media_type_for checks for ".svg" first, then tries the
 * byte signatures, then the extension table. Both tables are scanned in order and the first match
 * wins. Every returned view points into constant tables or literals, so it stays valid for the
 * whole program.
 */
#include "shell/media_type.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace lumora::shell {

namespace {

// One rule: `magic` must appear exactly at byte `offset`, which is why some formats test bytes a
// few positions in rather than at the start.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

// Entries whose magic holds zero bytes are built with an explicit length, since a view made from a
// plain literal would stop at the first zero.
constexpr Signature kSignatures[] = {
    {0, "\x89PNG\r\n\x1a\n", "image/png"},
    {0, "\xff\xd8\xff", "image/jpeg"},
    {0, "GIF87a", "image/gif"},
    {0, "GIF89a", "image/gif"},
    {8, "WEBP", "image/webp"},
    {0, "BM", "image/bmp"},
    {0, std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    {0, "wOFF", "font/woff"},
    {0, "wOF2", "font/woff2"},
    {0, std::string_view("\x00\x01\x00\x00\x00", 5), "font/ttf"},
    {0, "OTTO", "font/otf"},
    {0, "%PDF", "application/pdf"},
    {0, std::string_view("\x00" "asm", 4), "application/wasm"},
    {4, "ftyp", "video/mp4"},
    {0, "\x1a\x45\xdf\xa3", "video/webm"},
    {0, "OggS", "audio/ogg"},
    {0, "ID3", "audio/mpeg"},
    {0, "PK\x03\x04", "application/zip"},
};

struct Extension {
  std::string_view extension;
  std::string_view type;
};

constexpr Extension kExtensions[] = {
    {"html", "text/html"},       {"htm", "text/html"},          {"js", "text/javascript"},
    {"mjs", "text/javascript"},  {"css", "text/css"},           {"json", "application/json"},
    {"map", "application/json"}, {"svg", "image/svg+xml"},      {"png", "image/png"},
    {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},        {"gif", "image/gif"},
    {"webp", "image/webp"},      {"ico", "image/vnd.microsoft.icon"}, {"woff", "font/woff"},
    {"woff2", "font/woff2"},     {"ttf", "font/ttf"},           {"otf", "font/otf"},
    {"txt", "text/plain"},       {"wasm", "application/wasm"},  {"mp4", "video/mp4"},
    {"webm", "video/webm"},      {"xml", "application/xml"},    {"pdf", "application/pdf"},
};

// Casting each byte through unsigned char keeps bytes above 0x7F from reaching std::tolower as
// negative values.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Only the part after the last '/' is searched, so "a.d/readme" has no extension, "x/.bashrc"
// gives "bashrc" and "page.HTML" gives "html".
std::string extension_of(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  return lower_ascii(name.substr(dot + 1));
}

}  // namespace

std::optional<std::string_view> media_type_from_bytes(std::string_view bytes) {
  for (const auto& signature : kSignatures) {
    // The size test comes first: it keeps substr from throwing and demands the whole magic, so
    // "WEBP" at offset 8 needs at least 12 bytes.
    if (bytes.size() >= signature.offset + signature.magic.size() &&
        bytes.substr(signature.offset, signature.magic.size()) == signature.magic)
      return signature.type;
  }
  return std::nullopt;
}

std::string_view media_type_from_extension(std::string_view path) {
  const std::string extension = extension_of(path);
  for (const auto& known : kExtensions) {
    if (known.extension == extension) return known.type;
  }
  return "application/octet-stream";
}

std::string_view media_type_for(std::string_view path, std::string_view bytes) {
  // An ".svg" path never reaches sniffing, so its leading bytes cannot override the extension's
  // type.
  if (extension_of(path) == "svg") return media_type_from_extension(path);
  if (auto sniffed = media_type_from_bytes(bytes)) return *sniffed;
  return media_type_from_extension(path);
}

}  // namespace lumora::shell
