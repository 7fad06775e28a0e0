/*
 * Serves the application's scheme to the web view. The handler checks that the URI belongs to the
 * application origin, answers through the asset-serving rules, and turns every answer, found or
 * 404, into a WebKit response whose status, reason, media type, body and headers come from a
 * SchemeAnswer. Registration also marks the scheme secure in the web context.
 */
#include "shell/gtk/app_scheme.h"

#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "shell/asset_serving.h"
#include "shell/config.h"
#include "shell/gtk/gobject_ptr.h"
#include "util/loggers.h"

namespace lumora::shell {

namespace {

// Gives the reason phrase for the status line; a code not listed, such as 500, gets "Error".
const char* reason_of(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Error";
  }
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The origin must be followed by "/", so a longer host that only shares the prefix is refused;
  // the bare origin is accepted as well.
  const std::string expected_prefix = std::string(kAppOrigin) + "/";
  const std::string_view requested(uri != nullptr ? uri : "");
  if (!requested.starts_with(expected_prefix) && requested != kAppOrigin) {
    finish_scheme_request(request, SchemeAnswer{404, "text/plain", "not found", {}});
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null path is served as empty, which the key step turns into the start page.
  auto served = serve_asset(path != nullptr ? path : "");
  if (!served) {
    finish_scheme_request(request, SchemeAnswer{404, "text/plain", "not found", {}});
    return;
  }
  shell_logger()->debug("serving {} as {}", path != nullptr ? path : "", served->path);
  SchemeAnswer answer{200, std::move(served->media_type), std::move(served->bytes), {}};
  if (served->content_security_policy)
    answer.headers.emplace_back("Content-Security-Policy", std::move(*served->content_security_policy));
  finish_scheme_request(request, answer);
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, const SchemeAnswer& answer) {
  // GBytes copies the body, so the answer may be released once this returns.
  const GBytesPtr bytes(g_bytes_new(answer.body.data(), answer.body.size()));
  const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  const GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), reason_of(answer.status));
  webkit_uri_scheme_response_set_content_type(response.get(), answer.media_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Scripts read the type from the headers (fetch's Response.headers), not only the loader.
  soup_message_headers_append(headers, "Content-Type", answer.media_type.c_str());
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void register_app_scheme(WebKitWebContext* context) {
  const std::string scheme(kAppScheme);
  // No user data or destroy notify is passed, because serve keeps no state of its own.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace lumora::shell
