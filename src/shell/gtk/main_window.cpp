/*
 * Builds the main window. It prepares a content manager with scripts and an optional script
 * message handler. Then it creates the web view with restrictive settings and policy handlers,
 * wraps it in a GTK window configured from WindowConfig, and loads the start page on the
 * application's origin. Scripts and the handler must be on the manager before the view is created
 * with it. Signals and helpers are attached before the first load. Destroying the window ends the
 * process.
 */
#include "shell/gtk/main_window.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "shell/gtk/file_input_chooser.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/web_process_recovery.h"
#include "shell/gtk/window_close.h"
#include "shell/uri_text.h"
#include "shell/window_icon.h"
#include "util/loggers.h"

namespace lumora::shell {

namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // A new-window request is always ignored.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    shell_logger()->debug("refused a new window");
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decision types, such as responses, are left to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Returning FALSE lets an allowed navigation proceed as normal; a refused one is ignored and
  // reported as handled.
  if (is_allowed_navigation(uri != nullptr ? uri : "")) return FALSE;
  shell_logger()->debug("refused navigation to {}", uri != nullptr ? uri : "");
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returning null creates no new view, so requests like `window.open` open nothing.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_destroy(GtkWidget*, gpointer) { end_process(); }

struct MessageHook {
  std::function<void(std::string)> on_message;
};

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  const GCharPtr text(jsc_value_to_string(value));
  // A value that cannot be turned into text reaches the hook as an empty string.
  static_cast<MessageHook*>(data)->on_message(text ? text.get() : "");
}

// Runs when the signal is disconnected, which is what frees the hook.
void free_message_hook(gpointer data, GClosure*) { delete static_cast<MessageHook*>(data); }

void add_script(WebKitUserContentManager* manager, std::string_view source, WebKitUserScriptInjectionTime when) {
  // The copy gives the NUL-terminated text a C call needs; a string_view need not end in one.
  const std::string text(source);
  // Top frame only. The local reference is dropped at scope end after the manager has added the
  // script.
  const GlibPtr<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

// The page is drawn without the GPU. Its documents and forms gain nothing from accelerated
// compositing, and that path is the one that fails where GL is poor: software GL drivers
// (Xvfb's), broken drivers, remote sessions. WebKitGTK 2.50 still honours this setting
// (not deprecated; its default is ALWAYS), and it is the view's own, so no environment
// variable of the process is needed. A system may keep its own policy, so the one in
// force is logged.
void draw_without_gpu(WebKitSettings* settings) {
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The policy is read back rather than assumed, because the system may keep its own.
  const bool never = webkit_settings_get_hardware_acceleration_policy(settings) == WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  shell_logger()->debug("hardware acceleration: {}", never ? "never" : "kept by the system");
}

void set_icon(GtkWindow* window, std::span<const std::uint8_t> rgba) {
  // `rgba` must hold kWindowIconSize² × 4 bytes: 8-bit RGBA rows of kWindowIconSize × 4 bytes. At
  // size 64 that is 16384 bytes.
  const GBytesPtr bytes(g_bytes_new(rgba.data(), rgba.size()));
  const GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSize,
                                                             kWindowIconSize, kWindowIconSize * 4));
  gtk_window_set_icon(window, icon.get());
}

}  // namespace

bool is_allowed_navigation(std::string_view uri) {
  // Any page of the application's origin is allowed. Other origins are refused unless the address
  // is one of the in-page forms below.
  if (origin_of(uri) == kAppOrigin) return true;
  return uri == "about:blank" || uri == "about:srcdoc" || uri.starts_with("blob:") || uri.starts_with("data:");
}

Result<MainWindow> create_main_window(const ShellContext& context, WebKitWebContext* web_context, const ShellHooks& hooks) {
  const WindowConfig& config = context.window;
  const GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  // Global scripts run at document start, before the hooks' scripts, which run at document end.
  for (const auto& script : context.global_scripts)
    add_script(manager.get(), script.source, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  for (const auto& script : hooks.user_scripts) add_script(manager.get(), script, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  if (!hooks.message_handler.empty()) {
    // The detailed signal name ties this handler to the one message name registered below.
    const std::string signal = "script-message-received::" + hooks.message_handler;
    // The hook lives as long as the connection: the manager frees it when it lets the handler go.
    g_signal_connect_data(manager.get(), signal.c_str(), G_CALLBACK(on_script_message),
                          new MessageHook{hooks.on_message}, &free_message_hook, GConnectFlags{});
    webkit_user_content_manager_register_script_message_handler(manager.get(), hooks.message_handler.c_str());
  }

  // The view takes its own reference to the manager.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", manager.get(), nullptr));
  // Nothing else has been attached yet, so failing here leaves only the manager to release.
  if (view == nullptr) return fail("the web view could not be created");
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, config.devtools);
  // Pages cannot open windows by themselves, and file URLs get no reach beyond their own file.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  draw_without_gpu(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  // Attached before the first load, as `choose_files_for_inputs` requires.
  choose_files_for_inputs(view);

  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (window == nullptr) return fail("the window could not be created");
  const std::string title(config.title);
  gtk_window_set_title(window, title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  // Only the minimum size is set as a hint; the default size above is the window's starting size.
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  if (config.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  set_icon(window, context.window_icon);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);
  // Attached before the first load, like the other handlers.
  save_before_close(window, view);

  // A start page of "index.html" becomes the application's origin followed by "/index.html".
  const std::string start = fmt::format("{}/{}", kAppOrigin, config.start_page);
  // Reloads go to the same start address, and the handler is in place before the first load.
  reload_when_web_process_ends(view, start);
  webkit_web_view_load_uri(view, start.c_str());
  // Showing and focusing each follow their own config flag, so a window can be built hidden.
  if (config.visible) gtk_widget_show_all(GTK_WIDGET(window));
  if (config.focused) gtk_window_present(window);
  return MainWindow{window, view};
}

}  // namespace lumora::shell
