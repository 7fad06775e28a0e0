// lumora-svg-view-probe: shows pages in plain WebKitGTK web views (no policy of the shell,
// so that whatever a page carries may run) and reports, page by page, whether anything ran.
// A test tool, never installed.
//
//   lumora-svg-view-probe <folder> <page>...
//
// Each page is loaded from <folder> as a file. Once it has loaded, every element is
// clicked and has its events fired (each event it names a handler for, and the pointer,
// focus and load events), and animations are begun; that is done again after a pause
// that gives declarative animation (SMIL) time to run. Watched meanwhile: alert, confirm,
// prompt and leave-page dialogs, print requests, new windows, and every navigation of
// the page or of a frame inside it other than to the page itself; navigations are
// refused, so the page stays. Then one line per page is printed:
//   "<page> quiet"           nothing ran;
//   "<page> ran <what>..."   what was seen, in order.
// Several pages are shown at once; the process ends with status 0 once all are reported.

#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr int kPagesAtOnce = 12;
constexpr guint kSettleMs = 200;      // after the load, before the first round of events
constexpr guint kAnimationMs = 1000;  // for SMIL to run before the second round
constexpr guint kAfterMs = 400;       // for what the second round started
constexpr guint kPageLimitMs = 15000;

constexpr const char* kFireEverything = R"js(
(() => {
  const types = ['click', 'dblclick', 'mousedown', 'mouseup', 'mouseover', 'mouseenter', 'mousemove', 'mouseout',
                 'focus', 'focusin', 'blur', 'keydown', 'keyup', 'load', 'error', 'begin', 'end', 'repeat',
                 'animationstart', 'animationend', 'transitionend', 'submit', 'input', 'change', 'toggle'];
  const elements = [];
  const walk = (root) => { for (const e of root.querySelectorAll('*')) { elements.push(e); if (e.shadowRoot) walk(e.shadowRoot); } };
  walk(document);
  for (const e of elements) {
    const own = Array.from(e.attributes || []).map(a => a.localName.toLowerCase())
                     .filter(n => n.startsWith('on')).map(n => n.slice(2));
    for (const type of new Set([...types, ...own])) {
      try { e.dispatchEvent(new MouseEvent(type, {bubbles: true, cancelable: true, view: window})); } catch (_) {}
    }
    try { if (typeof e.focus === 'function') e.focus(); } catch (_) {}
    try { if (typeof e.click === 'function') e.click(); } catch (_) {}
    try { if (typeof e.beginElement === 'function') e.beginElement(); } catch (_) {}
    try { if (typeof e.submit === 'function') e.submit(); } catch (_) {}
  }
})();
)js";

struct PageRun {
  std::string name;
  std::string uri;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::vector<std::string> seen;
  bool loaded = false;
  bool reported = false;
  guint limit_source = 0;
};

std::filesystem::path folder;
std::deque<std::string> waiting;
// Every page lives until the process ends, so a timer that fires after its report finds
// it marked as reported instead of gone.
std::vector<std::unique_ptr<PageRun>> pages;
int running = 0;

std::string without_fragment(std::string_view uri) { return std::string(uri.substr(0, uri.find('#'))); }

void start_next();

void report(PageRun* page) {
  if (page->reported) return;
  page->reported = true;
  if (page->limit_source) g_source_remove(page->limit_source);
  std::string line = page->name;
  if (!page->loaded) page->seen.push_back("no-load");
  if (page->seen.empty()) {
    line += " quiet";
  } else {
    line += " ran";
    for (const auto& what : page->seen) line += " " + what;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  gtk_widget_destroy(page->window);
  page->window = nullptr;
  page->view = nullptr;
  --running;
  start_next();
}

void fire_everything(PageRun* page) {
  webkit_web_view_evaluate_javascript(page->view, kFireEverything, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* page = static_cast<PageRun*>(data);
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: page->seen.push_back("alert"); break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: page->seen.push_back("confirm"); break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: page->seen.push_back("prompt"); break;
    default: page->seen.push_back("leave-dialog"); break;
  }
  return TRUE;  // answered, as if dismissed
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
  static_cast<PageRun*>(data)->seen.push_back("print");
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer data) {
  static_cast<PageRun*>(data)->seen.push_back("new-window");
  return nullptr;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* page = static_cast<PageRun*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (without_fragment(uri) == page->uri || uri == "about:blank")) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  page->seen.push_back("navigation:" + uri.substr(0, uri.find(':')));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* page = static_cast<PageRun*>(data);
  if (event != WEBKIT_LOAD_FINISHED || page->loaded) return;
  page->loaded = true;
  g_timeout_add(kSettleMs, [](gpointer p) {
    auto* run = static_cast<PageRun*>(p);
    if (run->reported) return G_SOURCE_REMOVE;
    fire_everything(run);
    g_timeout_add(kAnimationMs, [](gpointer q) {
      auto* again = static_cast<PageRun*>(q);
      if (again->reported) return G_SOURCE_REMOVE;
      fire_everything(again);
      g_timeout_add(kAfterMs, [](gpointer r) {
        report(static_cast<PageRun*>(r));
        return G_SOURCE_REMOVE;
      }, again);
      return G_SOURCE_REMOVE;
    }, run);
    return G_SOURCE_REMOVE;
  }, page);
}

void start_next() {
  while (running < kPagesAtOnce && !waiting.empty()) {
    auto* page = pages.emplace_back(std::make_unique<PageRun>()).get();
    page->name = waiting.front();
    waiting.pop_front();
    gchar* uri = g_filename_to_uri((folder / page->name).c_str(), nullptr, nullptr);
    page->uri = uri ? uri : "";
    g_free(uri);
    page->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(page->window), 400, 300);
    page->view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(page->window), GTK_WIDGET(page->view));
    g_signal_connect(page->view, "script-dialog", G_CALLBACK(on_script_dialog), page);
    g_signal_connect(page->view, "print", G_CALLBACK(on_print), page);
    g_signal_connect(page->view, "create", G_CALLBACK(on_create), page);
    g_signal_connect(page->view, "decide-policy", G_CALLBACK(on_decide_policy), page);
    g_signal_connect(page->view, "load-changed", G_CALLBACK(on_load_changed), page);
    page->limit_source = g_timeout_add(kPageLimitMs, [](gpointer p) {
      auto* run = static_cast<PageRun*>(p);
      run->limit_source = 0;
      report(run);
      return G_SOURCE_REMOVE;
    }, page);
    gtk_widget_show_all(page->window);
    ++running;
    webkit_web_view_load_uri(page->view, page->uri.c_str());
  }
  if (running == 0 && waiting.empty()) gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lumora-svg-view-probe <folder> <page>...\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  folder = std::filesystem::absolute(argv[1]);
  for (int k = 2; k < argc; ++k) waiting.emplace_back(argv[k]);
  start_next();
  gtk_main();
  return 0;
}
