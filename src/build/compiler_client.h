#pragma once
// The exchange with the compilation service: one POST of a JSON body to
// "{base address without trailing slashes}/v1/compile" through the shared HTTP client.
//
// The answer's body is taken byte for byte (no content decoding is asked for), so a
// package arrives exactly as the service sent it. A 307 or 308 answer is followed, up to
// 10 times, with the same POST and body; every other answer, a 301, 302 or 303 included,
// is the service's answer to the request, so only the answer to a compile request can
// ever become a package. Thread-safe: each call uses its own
// request on the shared client.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/http_client.h"
#include "util/result.h"

namespace lumora {

// The text without any "/" at its end.
std::string_view trim_trailing_slashes(std::string_view text);

// trim_trailing_slashes(base) + "/v1/compile"
std::string compile_endpoint(std::string_view compiler_url);

// The most of an unsuccessful answer's body that is kept: its error text, never a package.
inline constexpr std::size_t kMaxErrorBodyBytes = std::size_t{1} << 20;

// Takes the body of a successful answer piece by piece as it arrives, so the exchange
// itself never holds a package. An error from either call stops the exchange at once.
class PackageSink {
 public:
  virtual ~PackageSink() = default;
  // Called once before the first piece (also for an empty body) with the exact length the
  // answer announced, when it announced one.
  virtual Status begin(std::optional<std::uint64_t> announced_length) = 0;
  virtual Status write(std::string_view piece) = 0;
};

struct ServiceResponse {
  long status = 0;
  // The exact length the response announced for its body, when it announced one.
  std::optional<std::uint64_t> announced_length;
  // The bytes of a successful answer given to the sink, also when the download failed.
  std::uint64_t received = 0;
  // The body of an unsuccessful answer, cut after kMaxErrorBodyBytes.
  std::string error_body;
  // Set when the body could not be read to its end: the HTTP client's error text.
  std::optional<std::string> body_error;
  // Set when the sink refused the package: its error text. The exchange was stopped there.
  std::optional<std::string> sink_error;
  // The peer closed the connection cleanly before the announced length was reached.
  bool ended_before_announced_length = false;

  bool succeeded() const { return status >= 200 && status <= 299; }
  // The error body as text for an error message (undecodable bytes replaced); the empty
  // text when it could not be read.
  std::string body_text() const;
};

// Fails with "Could not reach the compilation service: {client error}" when no response
// arrived: the address does not parse, the connection fails, the time limit passed
// before the response's headers, or an 11th redirect came ("Maximum (10) redirects
// followed"). A successful answer's body goes to `package`.
Result<ServiceResponse> post_to_compiler(const HttpClient& http, std::string_view compiler_url, std::string_view body,
                                         PackageSink& package);

}  // namespace lumora
