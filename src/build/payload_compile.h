#pragma once
// A build from a request body that the front end composed itself: the JSON value is posted
// as it is (compact, keys in ascending order) and the package comes back as bytes. Nothing
// is read from the database and no file is written.
//
// Failures:
//   "Could not reach the compilation service: {client error}"
//   "The compilation service returned {status}: {first 200 characters of the body}"
//   "The package did not download completely ({client error}). This is usually a dropped
//    connection rather than a failed build — try again."            (timeout, reset)
//   "The package downloaded incompletely: {received} of {expected} bytes. Try again, and
//    check your connection if it repeats."                          (short of the announced length)
//   "The compilation service announced a package of {n} bytes; packages larger than 256 MiB
//    (268435456 bytes) are refused."                                 (refused before any byte is read)
//   "The compilation service sent more than 256 MiB (268435456 bytes); packages larger than
//    that are refused."                                              (no length announced)
// The package is held in memory for the answer, so it is refused beyond
// kMaxPayloadPackageBytes, whatever the service announces or sends.

#include <string>

#include "util/http_client.h"
#include "util/json.h"
#include "util/result.h"

namespace lumora {

inline constexpr std::size_t kMaxPayloadPackageBytes = std::size_t{256} << 20;

Result<std::string> compile_payload_bytes(const HttpClient& http, std::string_view compiler_url, const json& payload);

}  // namespace lumora
