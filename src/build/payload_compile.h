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

#include <string>

#include "app/http_client.h"
#include "util/json.h"
#include "util/result.h"

namespace lumora {

Result<std::string> compile_payload_bytes(const HttpClient& http, std::string_view compiler_url, const json& payload);

}  // namespace lumora
