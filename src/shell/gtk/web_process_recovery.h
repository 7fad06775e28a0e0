#pragma once
// The window outlives its web process. When that process ends (it crashed, went past its
// memory limit, or was ended through the API), the page and whatever it held are gone; the
// start page is loaded again with the fragment kWebProcessEndedFragment, from which the
// front end tells the author what happened and offers back the text it kept. A page that
// keeps ending its process is not loaded again past a few times in a few seconds; the author
// is told so in a message, after which the window closes.

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace lumora::shell {

inline constexpr std::string_view kWebProcessEndedFragment = "#web-process-ended";

// REQUIRES: `view` lives until the process ends. `start_uri` is the start page's address.
void reload_when_web_process_ends(WebKitWebView* view, std::string start_uri);

}  // namespace lumora::shell
