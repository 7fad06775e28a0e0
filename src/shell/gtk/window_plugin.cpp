/*
 * The window plugin's commands are served by a linear search of a table that maps each command
 * name to a handler. Each handler acts on the calling GtkWindow and returns either a JSON value or
 * an error text, which handle turns into exactly one answer. Sizes and positions are reported in
 * physical pixels: GTK's logical values times the widget's integer scale factor. Flag queries
 * share one template wrapper, and a command not in the table gets the not-supported error.
 */
#include "shell/gtk/window_plugin.h"

#include <fmt/format.h>

#include "shell/config.h"
#include "shell/gtk/main_thread.h"

namespace lumora::shell {

namespace {

using Handler = Result<json> (*)(GtkWindow*, const json& args);

// These are the state flags of the realised GDK window; a window not yet realised yields no flags,
// so every state query on it reads false.
GdkWindowState window_state(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk != nullptr ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

bool has_state(GtkWindow* window, GdkWindowState flag) { return (window_state(window) & flag) != 0; }

int scale(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

// For example, a logical size of 800×600 at scale 2 answers {"width":1600,"height":1200}.
json physical_size(GtkWindow* window, int width, int height) {
  return json{{"width", width * scale(window)}, {"height", height * scale(window)}};
}

// Any JSON number from 1 to 100000 is accepted, fractions included, and it is truncated toward
// zero, so 640.9 becomes 640. A value of 0.5, a string or a missing key is an error that names the
// key.
Result<int> dimension(const json& args, const char* key) {
  const auto found = args.find(key);
  if (found == args.end() || !found->is_number() || found->get<double>() < 1 || found->get<double>() > 100000)
    return fail(fmt::format("invalid args `{}`: expected a size in pixels", key));
  return static_cast<int>(found->get<double>());
}

Result<json> close(GtkWindow* window, const json&) {
  // Answer first: the close ends the process, so it waits until the answer has gone out.
  post_to_main([window] { gtk_window_close(window); }, MainTurn::idle);
  return json(nullptr);
}

Result<json> maximize(GtkWindow* window, const json&) {
  gtk_window_maximize(window);
  return json(nullptr);
}

// The choice is made from gtk_window_is_maximized as it reads at the moment of the call.
Result<json> toggle_maximize(GtkWindow* window, const json&) {
  if (gtk_window_is_maximized(window))
    gtk_window_unmaximize(window);
  else
    gtk_window_maximize(window);
  return json(nullptr);
}

Result<json> minimize(GtkWindow* window, const json&) {
  gtk_window_iconify(window);
  return json(nullptr);
}

Result<json> set_focus(GtkWindow* window, const json&) {
  gtk_window_present(window);
  return json(nullptr);
}

// Both sizes are checked before the window is touched, so if either fails its error is returned
// and the size stays as it was. The values go to GTK unscaled.
Result<json> set_size(GtkWindow* window, const json& args) {
  LUMORA_TRY(const int width, dimension(args, "width"));
  LUMORA_TRY(const int height, dimension(args, "height"));
  // The minimum size of the window's geometry hints still applies.
  gtk_window_resize(window, width, height);
  return json(nullptr);
}

// A missing or non-string title is an error; an empty string is accepted as a title.
Result<json> set_title(GtkWindow* window, const json& args) {
  const auto title = args.find("title");
  if (title == args.end() || !title->is_string()) return fail("invalid args `title`: expected a string");
  gtk_window_set_title(window, title->get<std::string>().c_str());
  return json(nullptr);
}

// An interactive move starts with button 1 from the pointer's current position in screen
// coordinates, for a drag that began in the page.
Result<json> start_dragging(GtkWindow* window, const json&) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
  return json(nullptr);
}

// A window with no title answers the empty string rather than null.
Result<json> title(GtkWindow* window, const json&) {
  const char* text = gtk_window_get_title(window);
  return json(text != nullptr ? text : "");
}

// This measures the allocation of the window's child, the web view, rather than the window itself;
// with no child it answers 0×0.
Result<json> inner_size(GtkWindow* window, const json&) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  const int width = child != nullptr ? gtk_widget_get_allocated_width(child) : 0;
  const int height = child != nullptr ? gtk_widget_get_allocated_height(child) : 0;
  return physical_size(window, width, height);
}

// The frame extents include the window manager's decorations; an unrealised window leaves the
// rectangle at zero and answers 0×0.
Result<json> outer_size(GtkWindow* window, const json&) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  GdkRectangle frame{};
  if (gdk != nullptr) gdk_window_get_frame_extents(gdk, &frame);
  return physical_size(window, frame.width, frame.height);
}

// With outer set, this reads the frame's top-left corner, decorations included; otherwise it reads
// the client area's origin. Both are scaled: an origin of (100, 50) at scale 2 answers
// {"x":200,"y":100}. An unrealised window answers (0, 0).
Result<json> position(GtkWindow* window, bool outer) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  int x = 0, y = 0;
  if (gdk != nullptr && outer) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    x = frame.x;
    y = frame.y;
  } else if (gdk != nullptr) {
    gdk_window_get_origin(gdk, &x, &y);
  }
  return json{{"x", x * scale(window)}, {"y", y * scale(window)}};
}

Result<json> inner_position(GtkWindow* window, const json&) { return position(window, false); }
Result<json> outer_position(GtkWindow* window, const json&) { return position(window, true); }

Result<json> scale_factor(GtkWindow* window, const json&) { return json(scale(window)); }

// This answers GTK's prefer-dark setting for the window's screen, not the colours of the active
// theme.
Result<json> theme(GtkWindow* window, const json&) {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_for_screen(gtk_window_get_screen(window)), "gtk-application-prefer-dark-theme", &dark,
               nullptr);
  return json(dark ? "dark" : "light");
}

// Only the configured main window's label is listed.
Result<json> get_all_windows(GtkWindow*, const json&) { return json::array({std::string(kMainWindow.label)}); }

// This adapts a bool query to the Handler signature, so each flag entry in the table is a plain
// function pointer.
template <bool (*Query)(GtkWindow*)>
Result<json> flag(GtkWindow* window, const json&) {
  return json(Query(window));
}

bool is_maximized(GtkWindow* w) { return gtk_window_is_maximized(w) != FALSE; }
bool is_minimized(GtkWindow* w) { return has_state(w, GDK_WINDOW_STATE_ICONIFIED); }
bool is_fullscreen(GtkWindow* w) { return has_state(w, GDK_WINDOW_STATE_FULLSCREEN); }
bool is_always_on_top(GtkWindow* w) { return has_state(w, GDK_WINDOW_STATE_ABOVE); }
bool is_focused(GtkWindow* w) { return gtk_window_is_active(w) != FALSE; }
bool is_visible(GtkWindow* w) { return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE; }
bool is_enabled(GtkWindow* w) { return gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE; }
bool is_resizable(GtkWindow* w) { return gtk_window_get_resizable(w) != FALSE; }
bool is_decorated(GtkWindow* w) { return gtk_window_get_decorated(w) != FALSE; }
bool is_closable(GtkWindow* w) { return gtk_window_get_deletable(w) != FALSE; }

struct Command {
  std::string_view name;
  Handler handler;
};

// The table is searched front to back by exact, case-sensitive name.
constexpr Command kCommands[] = {
    {"close", &close},
    {"maximize", &maximize},
    {"minimize", &minimize},
    {"internal_toggle_maximize", &toggle_maximize},
    {"set_focus", &set_focus},
    {"set_size", &set_size},
    {"set_title", &set_title},
    {"start_dragging", &start_dragging},
    {"title", &title},
    {"inner_size", &inner_size},
    {"outer_size", &outer_size},
    {"inner_position", &inner_position},
    {"outer_position", &outer_position},
    {"scale_factor", &scale_factor},
    {"theme", &theme},
    {"get_all_windows", &get_all_windows},
    {"is_maximized", &flag<is_maximized>},
    {"is_minimized", &flag<is_minimized>},
    {"is_fullscreen", &flag<is_fullscreen>},
    {"is_always_on_top", &flag<is_always_on_top>},
    {"is_focused", &flag<is_focused>},
    {"is_visible", &flag<is_visible>},
    {"is_enabled", &flag<is_enabled>},
    {"is_resizable", &flag<is_resizable>},
    {"is_decorated", &flag<is_decorated>},
    {"is_closable", &flag<is_closable>},
    // Maximising and minimising follow resizability on GTK.
    {"is_maximizable", &flag<is_resizable>},
    {"is_minimizable", &flag<is_resizable>},
};

}  // namespace

// The handler runs synchronously inside this call, and respond is called exactly once, whether a
// command matches or not.
void WindowPlugin::handle(const PluginCall& call, PluginResponder respond) {
  for (const auto& command : kCommands) {
    if (command.name != call.command) continue;
    auto result = command.handler(call.window, call.args);
    // A successful result becomes a JSON answer; a failed one passes its text on as the error
    // answer.
    respond(result ? json_answer(*result) : error_answer(std::move(result).error()));
    return;
  }
  respond(error_answer(not_supported_error(call.identifier)));
}

}  // namespace lumora::shell
