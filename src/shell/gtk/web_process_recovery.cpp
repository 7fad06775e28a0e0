#include "shell/gtk/web_process_recovery.h"

#include <spdlog/spdlog.h>

#include "shell/gtk/dialogs.h"
#include "shell/gtk/main_thread.h"
#include "shell/restart_budget.h"
#include "util/loggers.h"

namespace lumora::shell {

namespace {

// A page that keeps ending does so within seconds of each load; a minute still counts it
// on a machine so busy that each load takes several seconds.
constexpr int kMaxReloads = 3;
constexpr auto kReloadWindow = std::chrono::seconds(60);

struct Recovery {
  WebKitWebView* view;
  std::string reload_uri;
  RestartBudget budget{kMaxReloads, kReloadWindow};
};

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "it crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "it exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "it was terminated through the API";
  }
  return "for an unknown reason";
}

// Past the reloads the window would stay blank: the author is told why, and that nothing
// saved is lost, and the window closes once they have read it.
void tell_the_author(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (!gtk_widget_is_toplevel(top) || !GTK_IS_WINDOW(top)) return;
  auto* window = GTK_WINDOW(top);
  MessageSpec spec{
      "The window's content stopped several times in a row, so it is not started again. Everything that was "
      "saved is safe. Lumora Studio closes now; start it again to go on working.",
      "Lumora Studio", MessageKind::error, MessageButtons::ok};
  show_message(window, std::move(spec), [window](bool) { gtk_window_close(window); });
}

void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& recovery = *static_cast<Recovery*>(data);
  shell_logger()->error("the web process ended: {}", reason_text(reason));
  if (!recovery.budget.allow(RestartBudget::Clock::now())) {
    shell_logger()->error("the web process ended more than {} times within {} s; the page is not loaded again",
                          kMaxReloads, kReloadWindow.count());
    post_to_main([view = recovery.view] { tell_the_author(view); });
    return;
  }
  shell_logger()->info("loading {} again", recovery.reload_uri);
  // Loaded at a later turn, once WebKit has finished with the process that ended.
  post_to_main([&recovery] { webkit_web_view_load_uri(recovery.view, recovery.reload_uri.c_str()); });
}

}  // namespace

void reload_when_web_process_ends(WebKitWebView* view, std::string start_uri) {
  // Lives as long as the view, that is until the process ends.
  auto* recovery = new Recovery{view, std::move(start_uri) + std::string(kWebProcessEndedFragment)};
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), recovery);
}

}  // namespace lumora::shell
