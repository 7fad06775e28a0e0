#pragma once
// SHA-256 content hashes as the library names them: 64 lowercase hexadecimal digits,
// first digest byte first.
//
// Sha256 is a streaming digest (OpenSSL EVP) for bytes that arrive in pieces; one
// instance belongs to one thread at a time. Allocation failure inside OpenSSL throws
// std::bad_alloc, like any other allocation.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace lumora {

class Sha256 {
 public:
  Sha256();
  Sha256(Sha256&&) noexcept = default;
  Sha256& operator=(Sha256&&) noexcept = default;
  ~Sha256();

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  // The hex digest of everything fed so far. The state is spent afterwards.
  std::string finish();

 private:
  struct Free {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, Free> context_;
};

std::string content_hash(std::span<const std::uint8_t> bytes);
std::string content_hash(std::string_view bytes);

}  // namespace lumora
