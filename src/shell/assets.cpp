/*
 * Finds an embedded file by binary search over the path-sorted table and inflates its Brotli bytes
 * into a new string with a streaming decoder, growing the output buffer until the stream ends.
 */
#include "shell/assets.h"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>

namespace lumora::shell {

const EmbeddedFile* find_asset(std::string_view path) {
  const auto files = embedded_files();
  // The search is correct only because the table is sorted by path in byte order; the equality
  // test after it turns the nearest larger path into a miss.
  const auto found = std::ranges::lower_bound(files, path, {}, &EmbeddedFile::path);
  if (found == files.end() || found->path != path) return nullptr;
  return &*found;
}

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
  struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
  };
  const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  // Starts at the compressed size, at least 64 bytes; for example, 10 compressed bytes that
  // inflate to 300 grow the buffer to 128, then 256, then 512, and it is cut back to 300 at the
  // end.
  std::string out(std::max<std::size_t>(compressed.size(), 64), '\0');
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::size_t written = 0;
  for (;;) {
    std::size_t available_out = out.size() - written;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Derived from the space the decoder left unused, so the count stays right across every
    // resize.
    written = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) break;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    return std::nullopt;  // an error, or the input ended before the stream did
  }
  out.resize(written);
  return out;
}

std::optional<std::string> fetch_asset(std::string_view path) {
  const EmbeddedFile* file = find_asset(path);
  if (file == nullptr) return std::nullopt;
  return brotli_decompress(file->content);
}

}  // namespace lumora::shell
