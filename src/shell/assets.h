#pragma once
// The embedded front-end files: a read-only table, made at build time from frontend/ by
// tools/embed_assets, of every file's path ("/index.html", "/assets/app-main.js") and its
// Brotli-compressed bytes. Immutable; look-ups and fetches may run on any thread at once.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora::shell {

struct EmbeddedFile {
  std::string_view path;                  // begins with "/", letters as stored
  std::span<const std::uint8_t> content;  // Brotli (RFC 7932)
};

// The generated table, sorted by path in byte order, paths distinct.
std::span<const EmbeddedFile> embedded_files();

// The entry with exactly this path (no case folding, no normalisation), or nothing.
const EmbeddedFile* find_asset(std::string_view path);

// Decompresses Brotli data into a new buffer; nothing when the data is not valid Brotli.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

// The look-up followed by decompression; nothing when no entry has this path. Nothing is
// cached: every fetch decompresses afresh.
std::optional<std::string> fetch_asset(std::string_view path);

}  // namespace lumora::shell
