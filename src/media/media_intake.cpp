/*
 * Takes a received upload, held in memory or spooled to a file, into the media library. SVG
 * uploads, recognised by media type or filename, are cleaned first; a refusal deletes any spool
 * file and returns the refusal. The size and hash recorded in the item's details come from the
 * received bytes, and store_received hands store_media_item either the received bytes or the
 * cleaned text in their place.
 */
#include "media/media_intake.h"

#include "media/content_hash.h"
#include "media/file_io.h"
#include "media/media_store.h"
#include "media/svg_markup.h"
#include "util/read_file.h"

namespace lumora {
namespace {

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The cleaned text to store in place of `text`, absent when the text is kept as it is.
Result<std::optional<std::string>> cleaned_replacement(std::string_view text) {
  SvgCleaning cleaning = clean_svg(text);
  if (!cleaning.text) return fail(std::move(cleaning.refusal));
  // An unchanged text yields no replacement, so the received bytes are stored as they are.
  if (*cleaning.text == text) return std::optional<std::string>();
  return std::move(cleaning.text);
}

// A spool file is read only once its size is one the cleaning takes.
Result<std::optional<std::string>> cleaned_replacement(const ReceivedBytes& bytes) {
  if (const auto* held = std::get_if<HeldBytes>(&bytes)) return cleaned_replacement(as_text(held->bytes));
  const auto& spooled = std::get<SpooledBytes>(bytes);
  // The size is checked before reading, so a spool larger than kMaxSvgBytes is never loaded into
  // memory.
  if (spooled.byte_count > kMaxSvgBytes) return fail(std::string(kSvgTooLarge));
  const auto text = read_file_bytes(spooled.file);
  if (!text) return fail(std::string(kSvgNotReadable));
  return cleaned_replacement(*text);
}

std::int64_t size_received(const ReceivedBytes& bytes) {
  if (const auto* held = std::get_if<HeldBytes>(&bytes)) return static_cast<std::int64_t>(held->bytes.size());
  return static_cast<std::int64_t>(std::get<SpooledBytes>(bytes).byte_count);
}

std::string hash_received(const ReceivedBytes& bytes) {
  if (const auto* held = std::get_if<HeldBytes>(&bytes)) return content_hash(held->bytes);
  // A spooled upload's hash is taken from its SpooledBytes record instead of being computed here.
  return std::get<SpooledBytes>(bytes).content_hash;
}

void discard_received(const ReceivedBytes& bytes) {
  // Held bytes need no cleanup; only a spool file is removed, and a failure to remove it is
  // ignored.
  if (const auto* spooled = std::get_if<SpooledBytes>(&bytes)) remove_file_quietly(spooled->file);
}

Result<MediaItem> store_received(db::Pool& pool, const std::filesystem::path& media_dir, const NewItem& details,
                                 const ReceivedBytes& bytes, std::optional<std::string> cleaned) {
  if (const auto* held = std::get_if<HeldBytes>(&bytes)) {
    // `cleaned` stays alive until store_media_item returns, so the bytes taken from it are valid
    // for the whole store.
    BytesContent content(cleaned ? as_bytes(*cleaned) : held->bytes);
    return store_media_item(pool, media_dir, details, content);
  }
  SpoolContent content(std::get<SpooledBytes>(bytes).file, std::move(cleaned));
  return store_media_item(pool, media_dir, details, content);
}

}  // namespace

bool is_svg_upload(std::string_view mime_type, std::string_view filename) {
  // Either test is enough: "image/svg+xml" matches by type alone, and a filename ending ".svg"
  // matches whatever type was sent.
  return svg::lowered(mime_type).find("svg") != std::string::npos || svg::lowered(filename).ends_with(".svg");
}

Result<MediaItem> take_into_library(db::Pool& pool, const std::filesystem::path& media_dir, ReceivedFile file,
                                    ReceivedBytes bytes) {
  std::optional<std::string> cleaned;
  if (is_svg_upload(file.mime_type, file.filename)) {
    auto replacement = cleaned_replacement(bytes);
    if (!replacement) {
      discard_received(bytes);
      return fail(std::move(replacement).error());
    }
    cleaned = std::move(*replacement);
  }
  const NewItem details{std::move(file.kind),
                        std::move(file.filename),
                        std::move(file.mime_type),
                        size_received(bytes),
                        hash_received(bytes),
                        std::move(file.external_url)};
  return store_received(pool, media_dir, details, bytes, std::move(cleaned));
}

}  // namespace lumora
