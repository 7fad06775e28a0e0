#pragma once
// The window "main" and its web view, made from the configuration: title, inner size,
// minimum size, centred, icon; the global API scripts at the start of every top-level
// document; the web view kept on the application's own origin (navigation to any other
// origin and every new window refused). A close request waits for the page to save what
// is pending (window_close.h); the web process that ends is started again with the start
// page (web_process_recovery.h). Destroying the window ends the process.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/context.h"
#include "shell/gtk/shell_builder.h"
#include "util/result.h"

namespace lumora::shell {

struct MainWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

// The window is shown and its start page requested; nothing loads before the loop runs.
Result<MainWindow> create_main_window(const ShellContext& context, WebKitWebContext* web_context, const ShellHooks& hooks);

// Whether the web view may show `uri`: the application's own origin, and the documents a
// page of it makes itself (about:blank, about:srcdoc, blob:, data: frames, which the
// content-security policy governs).
bool is_allowed_navigation(std::string_view uri);

}  // namespace lumora::shell
