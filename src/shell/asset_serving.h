#pragma once
// How a request of the web view for a path of the application's origin is answered from
// the embedded files.
//
// 1. One trailing "/" is removed, the path is percent-decoded (invalid UTF-8 replaced),
//    an empty path becomes "index.html", otherwise the leading "/" is dropped; the parts
//    (split at "/" or "\") are joined again with "/" behind a leading "/". "." and ".."
//    stay as text: the table is the only thing looked up, never the file system.
// 2. A miss falls back to "{path}.html", then "{path}/index.html", then "index.html",
//    each fallback announced by a debug line on shell_logger().
// 3. The answer carries the media type (media_type.h) and, for a served ".html" file, the
//    content-security policy.

#include <optional>
#include <string>
#include <string_view>

namespace lumora::shell {

// Step 1: the table key for a request path ("/", "" -> "/index.html").
std::string asset_key_for_request(std::string_view request_path);

struct ServedAsset {
  std::string path;        // the table path that answered
  std::string bytes;       // decompressed
  std::string media_type;
  std::optional<std::string> content_security_policy;  // present for ".html" answers
};

// Nothing only when the table lacks "/index.html" too.
std::optional<ServedAsset> serve_asset(std::string_view request_path);

}  // namespace lumora::shell
