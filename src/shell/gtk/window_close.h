#pragma once
// Closing the window keeps what the author typed: a close request (the window manager's
// close, Alt+F4, the window plugin's `close`) first asks the page to save what is pending
// (window.lumoraSavePending(), a Promise of true when nothing is left unsaved) and waits
// for its answer, at most kSaveBound; then the window is destroyed, which ends the
// process. Key presses the web view has taken but not yet handed to the page are waited
// for first, briefly. A page that cannot answer (no such function, a script error, no web process)
// closes the window at once. Further requests while the page saves change nothing.

#include <chrono>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace lumora::shell {

inline constexpr std::chrono::milliseconds kSaveBound{5000};

// REQUIRES: `view` is the web view inside `window`; both live until the process ends.
void save_before_close(GtkWindow* window, WebKitWebView* view);

}  // namespace lumora::shell
