#include "build/compiler_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <memory>

#include <fmt/format.h>

#include "util/utf8.h"

namespace lumora {

namespace {

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// As many redirects as a client follows by default.
constexpr int kMaxRedirects = 10;

// Follows the response headers as they arrive, so that a failure can be told apart: before
// a final response's headers were complete there was no response at all.
struct ResponseHead {
  long status = 0;
  bool complete = false;

  void line(std::string_view text) {
    if (text.starts_with("HTTP/")) {
      *this = {};
      const auto space = text.find(' ');
      if (space != std::string_view::npos) {
        const auto digits = text.substr(space + 1, 3);
        std::from_chars(digits.data(), digits.data() + digits.size(), status);
      }
    } else if (text == "\r\n" || text == "\n") {
      complete = status >= 200;
    }
  }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* head) {
  static_cast<ResponseHead*>(head)->line(std::string_view(data, size * count));
  return size * count;
}

// What the body callback needs: where a successful body goes and where an error body.
struct BodyTarget {
  CURL* handle = nullptr;
  const ResponseHead* head = nullptr;
  PackageSink* package = nullptr;
  ServiceResponse* response = nullptr;
  bool begun = false;
  bool error_body_cut = false;

  std::optional<std::uint64_t> announced_length() const {
    curl_off_t length = -1;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
      return static_cast<std::uint64_t>(length);
    return std::nullopt;
  }

  bool begin_package() {
    begun = true;
    if (auto accepted = package->begin(announced_length()); !accepted) {
      response->sink_error = std::move(accepted).error();
      return false;
    }
    return true;
  }

  // False stops the exchange.
  bool take(std::string_view piece) {
    if (!(head->status >= 200 && head->status <= 299)) {
      std::string& body = response->error_body;
      body.append(piece.substr(0, kMaxErrorBodyBytes - body.size()));
      error_body_cut = body.size() == kMaxErrorBodyBytes;
      return !error_body_cut;
    }
    if (!begun && !begin_package()) return false;
    if (auto written = package->write(piece); !written) {
      response->sink_error = std::move(written).error();
      return false;
    }
    response->received += piece.size();
    return true;
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* target) {
  const std::size_t length = size * count;
  // Any count other than `length` makes the client stop with a write error.
  return static_cast<BodyTarget*>(target)->take(std::string_view(data, length)) ? length : 0;
}

std::string client_error_text(CURLcode code, const char* detail) {
  if (detail[0] != '\0') return detail;
  return curl_easy_strerror(code);
}

// The address a 307 or 308 answer sends the same request on to. Only these two promise
// that the method and body stay as they are; a 301, 302 or 303 is answered as the status
// it is, since following it as a client would (a GET without the body) asks for something
// other than a package.
std::optional<std::string> same_request_address(CURL* handle, const ResponseHead& head) {
  if (!head.complete || (head.status != 307 && head.status != 308)) return std::nullopt;
  const char* address = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &address) != CURLE_OK || address == nullptr)
    return std::nullopt;
  return std::string(address);
}

// Sends the request, then again to each address that a 307 or 308 answer names (the POST
// and its body stay set on the handle); `before_resend` clears what the redirect answer
// left behind. The client's limit covers the whole exchange, every redirect included.
Result<CURLcode> perform_following_same_request_redirects(CURL* handle, const HttpClient& http,
                                                          const ResponseHead& head,
                                                          const std::function<void()>& before_resend) {
  const auto deadline = std::chrono::steady_clock::now() + http.total_timeout();
  for (int redirects = 0;; ++redirects) {
    const CURLcode code = curl_easy_perform(handle);
    const auto next = same_request_address(handle, head);
    if (!next) return code;
    if (redirects == kMaxRedirects)
      return fail(fmt::format("Could not reach the compilation service: Maximum ({}) redirects followed",
                              kMaxRedirects));
    before_resend();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    curl_easy_setopt(handle, CURLOPT_URL, next->c_str());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(left.count(), 1)));
  }
}

}  // namespace

std::string ServiceResponse::body_text() const { return body_error ? std::string() : utf8_lossy(error_body); }

std::string_view trim_trailing_slashes(std::string_view text) {
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

std::string compile_endpoint(std::string_view compiler_url) {
  return std::string(trim_trailing_slashes(compiler_url)) + "/v1/compile";
}

Result<ServiceResponse> post_to_compiler(const HttpClient& http, std::string_view compiler_url, std::string_view body,
                                         PackageSink& package) {
  const std::string url = compile_endpoint(compiler_url);

  HeaderList headers(curl_slist_append(nullptr, "Content-Type: application/json"));
  // Without this curl holds large bodies back for a second waiting for "100 Continue".
  if (headers) curl_slist_append(headers.get(), "Expect:");

  ServiceResponse response;
  ResponseHead head;
  char error[CURL_ERROR_SIZE] = {};
  // Declared last so that the handle goes before everything it points to.
  LUMORA_TRY(const auto request, http.new_request());
  CURL* h = request.get();
  BodyTarget target{.handle = h, .head = &head, .package = &package, .response = &response};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, nullptr);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &head);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);

  LUMORA_TRY(const CURLcode code, perform_following_same_request_redirects(h, http, head, [&] {
    response = {};
    target.error_body_cut = false;
    error[0] = '\0';
  }));
  if (code != CURLE_OK && !head.complete)
    return fail(fmt::format("Could not reach the compilation service: {}", client_error_text(code, error)));

  response.status = head.status;
  response.announced_length = target.announced_length();
  if (code != CURLE_OK) {
    // A body this side stopped on purpose is no failure of the download.
    if (!response.sink_error && !target.error_body_cut) response.body_error = client_error_text(code, error);
    response.ended_before_announced_length = code == CURLE_PARTIAL_FILE && response.announced_length.has_value();
  } else if (response.succeeded() && !target.begun) {
    target.begin_package();
  }
  return response;
}

}  // namespace lumora
