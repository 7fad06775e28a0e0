#pragma once
// The file chooser of the page's file inputs (<input type="file">). WebKit's own chooser
// opens on "Recent"; this one opens where the author keeps such files: the Pictures folder
// for pictures (and for pictures or videos), the Videos folder for videos alone, else the
// home folder. It offers the input's accepted types as its filter.

#include <webkit2/webkit2.h>

namespace lumora::shell {

// REQUIRES: called on the main thread, before the view loads anything.
void choose_files_for_inputs(WebKitWebView* view);

}  // namespace lumora::shell
