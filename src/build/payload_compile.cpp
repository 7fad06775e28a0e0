#include "build/payload_compile.h"

#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "build/compiler_client.h"
#include "build/http_status.h"
#include "util/utf8.h"

namespace lumora {

namespace {

constexpr std::size_t kShownErrorCharacters = 200;

// The first `count` characters of valid UTF-8 text (all of a shorter text).
std::string first_characters(std::string text, std::size_t count) {
  std::size_t offset = 0;
  for (std::size_t seen = 0; seen < count && offset < text.size(); ++seen)
    offset += std::max<std::size_t>(1, utf8_sequence_length(std::string_view(text).substr(offset)));
  text.resize(offset);
  return text;
}

// The package in memory, refused as soon as it is known to exceed kMaxPayloadPackageBytes.
class PackageBytes final : public PackageSink {
 public:
  Status begin(std::optional<std::uint64_t> announced_length) override {
    if (announced_length && *announced_length > kMaxPayloadPackageBytes)
      return fail(fmt::format("The compilation service announced a package of {} bytes; packages larger than "
                              "256 MiB ({} bytes) are refused.",
                              *announced_length, kMaxPayloadPackageBytes));
    if (announced_length) bytes_.reserve(static_cast<std::size_t>(*announced_length));
    return {};
  }

  Status write(std::string_view piece) override {
    if (piece.size() > kMaxPayloadPackageBytes - bytes_.size())
      return fail(fmt::format("The compilation service sent more than 256 MiB ({} bytes); packages larger than "
                              "that are refused.",
                              kMaxPayloadPackageBytes));
    // Doubling from a power of two reaches the limit exactly and never passes it, and each
    // growth copies at most half of the limit, so the peak stays near the limit itself.
    if (const std::size_t needed = bytes_.size() + piece.size(); needed > bytes_.capacity())
      bytes_.reserve(std::min(kMaxPayloadPackageBytes, std::bit_ceil(needed)));
    bytes_.append(piece);
    return {};
  }

  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace

Result<std::string> compile_payload_bytes(const HttpClient& http, std::string_view compiler_url, const json& payload) {
  PackageBytes package;
  LUMORA_TRY(auto response, post_to_compiler(http, compiler_url, dump_json(payload), package));
  if (!response.succeeded()) {
    return fail(fmt::format("The compilation service returned {}: {}", http_status_text(response.status),
                            first_characters(response.body_text(), kShownErrorCharacters)));
  }
  if (response.sink_error) return fail(std::move(*response.sink_error));
  if (response.body_error && !response.ended_before_announced_length) {
    return fail(fmt::format("The package did not download completely ({}). This is usually a dropped connection "
                            "rather than a failed build \u2014 try again.",
                            *response.body_error));
  }
  if (response.announced_length && *response.announced_length != response.received) {
    return fail(fmt::format("The package downloaded incompletely: {} of {} bytes. Try again, and check your "
                            "connection if it repeats.",
                            response.received, *response.announced_length));
  }
  return package.take();
}

}  // namespace lumora
