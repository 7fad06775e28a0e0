#include "shell/gtk/window_close.h"

#include <gdk/gdkkeysyms.h>
#include <spdlog/spdlog.h>

#include "shell/gtk/gobject_ptr.h"
#include "util/loggers.h"

namespace lumora::shell {

namespace {

// The body of an async function, given `keys`, the key presses the web view has taken. The
// web view hands the page one key press at a time, so the last ones typed may still be on
// their way when the close comes: they are waited for (briefly: a page that counts them
// differently must still save), then the page's answer, a Promise, is awaited.
constexpr const char* kAskToSave = R"js(
  const received = window.__LUMORA__?.input?.keysReceived;
  for (const end = Date.now() + 3000; received && received() < keys && Date.now() < end;)
    await new Promise((resolve) => setTimeout(resolve, 5));
  return typeof window.lumoraSavePending === "function" ? window.lumoraSavePending() : "missing";
)js";

struct Closing {
  GtkWindow* window;
  WebKitWebView* view;
  bool asked = false;
  guint bound = 0;
  guint32 keys = 0;  // key presses the web view has taken since its page was committed
};

// Destroying the window ends the process (see main_window.h).
void close_now(Closing& closing) {
  if (closing.bound != 0) g_source_remove(closing.bound);
  closing.bound = 0;
  gtk_widget_destroy(GTK_WIDGET(closing.window));
}

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  auto& closing = *static_cast<Closing*>(data);
  GError* raw_error = nullptr;
  const GObjectPtr<JSCValue> answer(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
  const GErrorPtr error(raw_error);
  if (!answer) {
    // A script error, or no web process to run the call.
    shell_logger()->warn("the page could not be asked to save before the window closed: {}",
                         error ? error->message : "no answer");
  } else if (jsc_value_is_string(answer.get())) {
    shell_logger()->warn("the page has no lumoraSavePending; the window closes without saving");
  } else if (jsc_value_to_boolean(answer.get())) {
    shell_logger()->debug("the page saved what was pending");
  } else {
    shell_logger()->warn("the page answered that something is still unsaved; the window closes anyway");
  }
  close_now(closing);
}

gboolean on_bound_passed(gpointer data) {
  auto& closing = *static_cast<Closing*>(data);
  closing.bound = 0;
  shell_logger()->warn("the page did not answer within {} ms whether it saved; the window closes anyway",
                       kSaveBound.count());
  close_now(closing);
  return G_SOURCE_REMOVE;
}

// Every close request arrives here: the window manager's (WM_DELETE_WINDOW), and
// gtk_window_close's, which the window plugin and Alt+F4 use.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& closing = *static_cast<Closing*>(data);
  if (closing.asked) {
    shell_logger()->debug("the window is already closing once the page has saved");
    return TRUE;
  }
  closing.asked = true;
  shell_logger()->debug("the window closes once the page has saved what is pending");
  closing.bound = g_timeout_add(static_cast<guint>(kSaveBound.count()), &on_bound_passed, &closing);
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "keys", "u", closing.keys);
  // The call takes the floating reference of the arguments.
  webkit_web_view_call_async_javascript_function(closing.view, kAskToSave, -1, g_variant_dict_end(&arguments), nullptr,
                                                 nullptr, nullptr, &on_answer, &closing);
  return TRUE;
}

// A window manager takes Alt+F4 itself and sends its close request; without one, or with one
// that leaves the key to the window, the window takes it as the same request.
gboolean on_key(GtkWidget* window, GdkEventKey* event, gpointer) {
  const guint modifiers = event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
  if (event->keyval != GDK_KEY_F4 || modifiers != static_cast<guint>(GDK_MOD1_MASK)) return FALSE;
  gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

// Runs before the web view's own handler, so every key press it takes is counted.
gboolean on_view_key(GtkWidget*, GdkEventKey*, gpointer data) {
  ++static_cast<Closing*>(data)->keys;
  return FALSE;
}

// A new document counts its key presses from nought.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<Closing*>(data)->keys = 0;
}

}  // namespace

void save_before_close(GtkWindow* window, WebKitWebView* view) {
  // Lives as long as the window, that is until the process ends.
  auto* closing = new Closing{window, view};
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), closing);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_view_key), closing);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), closing);
}

}  // namespace lumora::shell
