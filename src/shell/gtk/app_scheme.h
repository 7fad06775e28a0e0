#pragma once
// The application's own URL scheme, lumora://localhost/<path>: every request is answered
// from the embedded files by the serving rules of shell/asset_serving.h, HTML answers with
// the content-security policy in their "Content-Security-Policy" header. Other hosts of the
// scheme are answered "not found".

#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace lumora::shell {

// REQUIRES: before the first web view of `context` loads anything.
void register_app_scheme(WebKitWebContext* context);

// Answers a scheme request with a body, a status, a media type and extra headers.
// Takes a copy of the bytes. REQUIRES: main thread.
struct SchemeAnswer {
  int status = 200;
  std::string media_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};
void finish_scheme_request(WebKitURISchemeRequest* request, const SchemeAnswer& answer);

}  // namespace lumora::shell
