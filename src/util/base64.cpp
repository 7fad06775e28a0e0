/*
 * Encodes bytes as padded standard base64 through OpenSSL's EVP_EncodeBlock; the string_view
 * overload treats its characters as bytes.
 */
#include "util/base64.h"

#include <openssl/evp.h>

namespace lumora {

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Four output characters per three input bytes, rounded up: seven bytes give 12 characters.
  out.resize(4 * ((bytes.size() + 2) / 3));
  if (bytes.empty()) return out;
  // EVP_EncodeBlock takes an int length; encode in slices that are a multiple of 3.
  constexpr std::size_t slice = 3 * (1u << 28);
  std::size_t in = 0, written = 0;
  while (in < bytes.size()) {
    const std::size_t n = std::min(slice, bytes.size() - in);
    written += static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(out.data() + written), bytes.data() + in, static_cast<int>(n)));
    in += n;
  }
  out.resize(written);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace lumora
