#pragma once
// How a received file enters the library, for whole-file imports and finished uploads
// alike: an SVG is cleaned and checked as svg_cleaning.h describes and its cleaned text
// stored; any other file is stored as it was received. The item's size and content hash
// always stay those of the bytes received, so a file sent again finds its item.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "course/media_item.h"
#include "db/pool.h"
#include "media/svg_cleaning.h"
#include "util/result.h"

namespace lumora {

// The media type (ASCII case ignored) contains "svg", or the filename ends with ".svg".
bool is_svg_upload(std::string_view mime_type, std::string_view filename);

// What the sender says about a file.
struct ReceivedFile {
  std::string kind;
  std::string filename;
  std::string mime_type;
  std::optional<std::string> external_url;
};

// A file received whole, held in memory.
struct HeldBytes {
  std::span<const std::uint8_t> bytes;
};

// A finished upload's spool file, with the count and hash of the bytes appended to it.
struct SpooledBytes {
  std::filesystem::path file;
  std::uint64_t byte_count = 0;
  std::string content_hash;
};

using ReceivedBytes = std::variant<HeldBytes, SpooledBytes>;

// Stores a received file in the library at `media_dir` (media_store.h): the new or
// existing item, or the refusal of an SVG that cannot be stored, or the store's error.
// A spool file is gone once this returns, whatever it answers.
Result<MediaItem> take_into_library(db::Pool& pool, const std::filesystem::path& media_dir, ReceivedFile file,
                                    ReceivedBytes bytes);

}  // namespace lumora
