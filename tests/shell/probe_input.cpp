#include "shell/probe_input.h"

// Before the X headers, whose macros (Status, None) clash with the program's names.
#include "util/json.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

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

// What a window manager sends when the author clicks the title bar's close button (ICCCM
// WM_PROTOCOLS / WM_DELETE_WINDOW, to the client window with no event mask).
std::string send_close_request(GtkWidget* web_view) {
  GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(web_view));
  if (top == nullptr) return "the window is not shown";
  Display* display = x_display();
  // Input faked through XTEST waits in the server's input queue, while a sent event is
  // delivered at once: the keys typed just before are let through first, as they would be
  // long before a click on the title bar.
  XSync(display, False);
  settle(20);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = GDK_WINDOW_XID(top);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (XSendEvent(display, event.xclient.window, False, NoEventMask, &event) == 0) return "XSendEvent failed";
  XFlush(display);
  return "";
}

struct ProcessEntry {
  pid_t pid = -1;
  pid_t parent = -1;
  std::string name;
  bool ended = false;  // a zombie, waiting to be reaped
};

// From /proc/<pid>/stat: "pid (name) state parent ...".
ProcessEntry read_process(const std::filesystem::path& folder) {
  std::ifstream in(folder / "stat");
  std::string line;
  std::getline(in, line);
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) return {};
  const char state = line[close + 2];
  return {static_cast<pid_t>(std::atol(line.c_str())), static_cast<pid_t>(std::atol(line.c_str() + close + 4)),
          line.substr(open + 1, close - open - 1), state == 'Z' || state == 'X'};
}

// The running web content processes among this process's descendants (a sandbox may sit
// between them and this one).
std::vector<pid_t> web_processes() {
  std::vector<ProcessEntry> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") == std::string::npos) all.push_back(read_process(entry.path()));
  }
  std::vector<pid_t> family = {getpid()};
  std::vector<pid_t> found;
  for (std::size_t i = 0; i < family.size(); ++i) {
    for (const auto& process : all) {
      if (process.parent != family[i]) continue;
      family.push_back(process.pid);
      // The kernel keeps 15 characters of the name: "WebKitWebProces".
      if (!process.ended && process.name.starts_with("WebKitWebProces")) found.push_back(process.pid);
    }
  }
  return found;
}

// A web process that was just started again is waited for until its page has loaded: one
// that ends while it is still being launched takes the whole program down with it (WebKit
// aborts when the new process never reports in), which is no crash the shell could survive.
std::string kill_web_process(GtkWidget* web_view) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto pids = web_processes();
  while ((pids.empty() || webkit_web_view_is_loading(WEBKIT_WEB_VIEW(web_view))) && std::chrono::steady_clock::now() < end) {
    settle(50);
    pids = web_processes();
  }
  if (pids.empty()) return "no web process to kill";
  for (const pid_t pid : pids) kill(pid, SIGKILL);
  // Time for the web view to notice the end before the next action.
  settle(300);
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
  if (type == "close") return send_close_request(web_view);
  if (type == "kill-web-process") return kill_web_process(web_view);
  return "unknown action " + type;
}

}  // namespace lumora::probe
