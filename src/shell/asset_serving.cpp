/*
 * Turns a request path into a key of the embedded table and answers with the first entry found
 * among the key itself, its ".html" form, its "/index.html" form and the root index page. The path
 * that answered, not the request, decides the media type and whether the policy header is
 * attached.
 */
#include "shell/asset_serving.h"

#include <spdlog/spdlog.h>

#include "shell/assets.h"
#include "shell/config.h"
#include "shell/media_type.h"
#include "shell/uri_text.h"
#include "util/loggers.h"
#include "util/utf8.h"

namespace lumora::shell {

namespace {

// Splits at every "/" or "\" and drops empty parts, so "a//b\c" becomes "/a/b/c" and a path made
// only of separators becomes "/".
std::string join_parts(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) key.append("/").append(path.substr(start, end - start));
    start = end + 1;
  }
  return key.empty() ? std::string("/") : key;
}

// Returns the path beside the bytes so the caller knows which fallback answered.
std::optional<std::pair<std::string, std::string>> fetch_with_path(std::string path) {
  auto bytes = fetch_asset(path);
  if (!bytes) return std::nullopt;
  return std::pair{std::move(path), std::move(*bytes)};
}

}  // namespace

std::string asset_key_for_request(std::string_view request_path) {
  // Only one trailing slash goes, so "/docs/" and "/docs" give the same key.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(request_path));
  if (decoded.empty()) return "/" + std::string(kMainWindow.start_page);
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return join_parts(decoded);
}

std::optional<ServedAsset> serve_asset(std::string_view request_path) {
  const std::string key = asset_key_for_request(request_path);
  const std::string_view bare = std::string_view(key).substr(1);
  const auto logger = shell_logger();

  auto found = fetch_with_path(key);
  if (!found) {
    logger->debug("Asset `{}` not found; fallback to {}.html", bare, bare);
    found = fetch_with_path(key + ".html");
  }
  if (!found) {
    logger->debug("Asset `{}` not found; fallback to {}/index.html", bare, bare);
    found = fetch_with_path(key + "/index.html");
  }
  if (!found) {
    logger->debug("Asset `{}` not found; fallback to index.html", bare);
    found = fetch_with_path("/index.html");
  }
  if (!found) return std::nullopt;

  ServedAsset served;
  served.path = std::move(found->first);
  served.bytes = std::move(found->second);
  served.media_type = std::string(media_type_for(served.path, served.bytes));
  // Checked on the answering path, so a miss that falls back to index.html still carries the
  // policy.
  if (served.path.ends_with(".html")) served.content_security_policy = csp_header();
  return served;
}

}  // namespace lumora::shell
