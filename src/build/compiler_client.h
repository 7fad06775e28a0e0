#pragma once
// The exchange with the compilation service: one POST of a JSON body to
// "{base address without trailing slashes}/v1/compile" through the shared HTTP client.
//
// The answer's body is taken byte for byte (no content decoding is asked for), so a
// package arrives exactly as the service sent it. Thread-safe: each call uses its own
// request on the shared client.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/http_client.h"
#include "util/result.h"

namespace lumora {

// The text without any "/" at its end.
std::string_view trim_trailing_slashes(std::string_view text);

// trim_trailing_slashes(base) + "/v1/compile"
std::string compile_endpoint(std::string_view compiler_url);

struct ServiceResponse {
  long status = 0;
  // The exact length the response announced for its body, when it announced one.
  std::optional<std::uint64_t> announced_length;
  std::string body;  // what arrived, also when the download failed part way
  // Set when the body could not be read to its end: the HTTP client's error text.
  std::optional<std::string> body_error;
  // The peer closed the connection cleanly before the announced length was reached.
  bool ended_before_announced_length = false;

  bool succeeded() const { return status >= 200 && status <= 299; }
  // The body as text for an error message (undecodable bytes replaced); the empty text
  // when it could not be read.
  std::string body_text() const;
};

// Fails with "Could not reach the compilation service: {client error}" when no response
// arrived: the address does not parse, the connection fails, or the time limit passed
// before the response's headers.
Result<ServiceResponse> post_to_compiler(const HttpClient& http, std::string_view compiler_url, std::string_view body);

}  // namespace lumora
