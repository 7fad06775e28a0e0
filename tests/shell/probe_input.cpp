#include "shell/probe_input.h"

// Before the X headers, whose macros (Status, None) clash with the program's names.
#include "util/json.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace lumora::probe {
namespace {

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Lets GTK and the web view handle what the server sent before the next event goes out.
void settle(int milliseconds) {
  XFlush(x_display());
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
}

// The screen position of a point of the web view.
std::pair<int, int> screen_point(GtkWidget* web_view, double x, double y) {
  GtkWidget* top = gtk_widget_get_toplevel(web_view);
  int dx = 0;
  int dy = 0;
  gtk_widget_translate_coordinates(web_view, top, 0, 0, &dx, &dy);
  int ox = 0;
  int oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  return {ox + dx + static_cast<int>(std::lround(x)), oy + dy + static_cast<int>(std::lround(y))};
}

void move_to(GtkWidget* web_view, double x, double y) {
  const auto [sx, sy] = screen_point(web_view, x, y);
  XTestFakeMotionEvent(x_display(), -1, sx, sy, CurrentTime);
  settle(15);
}

void button(bool down) {
  XTestFakeButtonEvent(x_display(), 1, down ? True : False, CurrentTime);
  settle(down ? 30 : 60);
}

// The key code of `sym`, and whether Shift is needed to get it.
std::pair<KeyCode, bool> key_for(KeySym sym) {
  const KeyCode code = XKeysymToKeycode(x_display(), sym);
  return {code, code != 0 && XkbKeycodeToKeysym(x_display(), code, 0, 0) != sym};
}

void key(KeyCode code, bool down) { XTestFakeKeyEvent(x_display(), code, down ? True : False, CurrentTime); }

std::string press_keys(const std::string& combo) {
  std::vector<KeyCode> held;
  std::string rest = combo;
  KeySym main = NoSymbol;
  while (!rest.empty()) {
    const auto plus = rest.find('+', 1);
    const std::string part = rest.substr(0, plus);
    rest = plus == std::string::npos ? "" : rest.substr(plus + 1);
    if (part == "ctrl") held.push_back(XKeysymToKeycode(x_display(), XK_Control_L));
    else if (part == "shift") held.push_back(XKeysymToKeycode(x_display(), XK_Shift_L));
    else if (part == "alt") held.push_back(XKeysymToKeycode(x_display(), XK_Alt_L));
    else main = XStringToKeysym(part.c_str());
  }
  if (main == NoSymbol) return "no key named in " + combo;
  const auto [code, shifted] = key_for(main);
  if (code == 0) return "the keyboard has no key for " + combo;
  if (shifted) held.push_back(XKeysymToKeycode(x_display(), XK_Shift_L));
  for (const KeyCode modifier : held) key(modifier, true);
  key(code, true);
  key(code, false);
  for (auto it = held.rbegin(); it != held.rend(); ++it) key(*it, false);
  settle(40);
  return "";
}

std::string type_text(const std::string& text) {
  for (const char c : text) {
    const auto sym = static_cast<KeySym>(static_cast<unsigned char>(c));
    if (sym < 0x20 || sym > 0x7e) return "only printable ASCII can be typed";
    const auto [code, shifted] = key_for(sym);
    if (code == 0) return std::string("the keyboard has no key for ") + c;
    const KeyCode shift = XKeysymToKeycode(x_display(), XK_Shift_L);
    if (shifted) key(shift, true);
    key(code, true);
    key(code, false);
    if (shifted) key(shift, false);
    settle(4);
  }
  settle(30);
  return "";
}

}  // namespace

std::string perform(GtkWidget* web_view, const std::string& action_json) {
  const json action = json::parse(action_json, nullptr, false);
  if (!action.is_object() || !action.contains("type")) return "not an action: " + action_json;
  const std::string type = action["type"];
  const auto number = [&](const char* key) { return action.value(key, 0.0); };
  if (type == "click" || type == "move" || type == "drag") {
    move_to(web_view, number("x"), number("y"));
    if (type == "move") return "";
    button(true);
    if (type == "drag") {
      constexpr int kSteps = 12;
      for (int i = 1; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        move_to(web_view, number("x") + (number("toX") - number("x")) * t, number("y") + (number("toY") - number("y")) * t);
      }
      settle(60);
    }
    button(false);
    return "";
  }
  if (type == "key") return press_keys(action.value("keys", ""));
  if (type == "text") return type_text(action.value("text", ""));
  if (type == "size") {
    GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(web_view));
    gtk_window_resize(window, action.value("width", 1440), action.value("height", 900));
    settle(400);
    return "";
  }
  return "unknown action " + type;
}

}  // namespace lumora::probe
