// lumora-frontend-probe: the shell probe with two more things a driving script can ask for,
// so the front end can be driven end to end. A test tool, never installed.
//
//   LUMORA_PROBE_OUTPUT=<folder> lumora-frontend-probe <script.js>
//
// Messages the script posts with window.webkit.messageHandlers.lumoraProbe.postMessage:
//   "dialog:<name>"  the next native file dialog is answered with <folder>/<name>: a save
//                    dialog is given that folder and name, an open dialog that file; then
//                    its accept button is pressed, as the author would; the folder the
//                    dialog opened on is printed first ("chooser opened in: <folder>");
//   "shot:<name>"    the window as it is now is saved as a PNG image, <folder>/<name>;
//   "do:<n>:<json>"  the JSON array of input actions (probe_input.h) is played as real X
//                    input, then window.__lumoraDrive.acted(<n>, <error or "">) is called;
//   "messages:ok"    from now on, a message box the program shows is printed ("message
//                    shown: <text>") and its OK pressed, as the author would;
//   "copydb:<name>"  the database named by LUMORA_PROBE_DB is copied, as it is now, to
//                    <folder>/<name> (SQLite's online backup, so it reads one consistent
//                    state while the program goes on), then "copied:<name>" is printed;
//   anything else    printed to stdout as one line, as lumora-shell-probe does.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtk/gtk.h>
#include <sqlite3.h>
#include <webkit2/webkit2.h>

#include "shell/probe_input.h"
#include "util/json.h"

#include "shell/gtk/run.h"

namespace {

std::filesystem::path output_folder() {
  const char* folder = std::getenv("LUMORA_PROBE_OUTPUT");
  return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::current_path();
}

void print_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Popups (the tooltip the web view shows for a control's title, a menu) are windows too, but
// never the one meant: one shown under a resting pointer would otherwise stand in for the
// main window and stop the input and screenshots that look for the web view in it.
template <class Widget>
Widget* visible_toplevel(GType type, bool want_dialog) {
  Widget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* widget = GTK_WIDGET(item->data);
    const bool is_dialog = GTK_IS_DIALOG(widget);
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) && gtk_widget_get_visible(widget) && is_dialog == want_dialog &&
        gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_TOPLEVEL)
      found = reinterpret_cast<Widget*>(widget);
  }
  g_list_free(windows);
  return found;
}

// The answers waiting for a dialog, all on the main thread (messages and timers both run there).
std::deque<std::filesystem::path> pending_answers;
GtkFileChooser* prepared = nullptr;
int ticks_without_folder = 0;
bool answer_messages = false;

void answer_message_box() {
  auto* box = visible_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG, true);
  if (box == nullptr) return;
  gchar* text = nullptr;
  g_object_get(box, "text", &text, nullptr);
  print_line(std::string("message shown: ") + (text != nullptr ? text : ""));
  g_free(text);
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
}

// Fills the dialog in, then presses accept once the chooser shows the answer; the chooser
// loads its folder asynchronously, so this is retried on every tick until it does.
gboolean answer_dialogs(gpointer) {
  if (answer_messages) answer_message_box();
  if (pending_answers.empty()) return G_SOURCE_CONTINUE;
  auto* dialog = visible_toplevel<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG, true);
  if (dialog == nullptr) return G_SOURCE_CONTINUE;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  const std::filesystem::path& answer = pending_answers.front();
  const bool saving = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
  if (prepared != chooser) {
    // The chooser loads its starting folder asynchronously and names none while it shows
    // "Recent": a second is time enough to tell the two apart.
    gchar* opened_in = gtk_file_chooser_get_current_folder(chooser);
    if (opened_in == nullptr && ++ticks_without_folder < 20) return G_SOURCE_CONTINUE;
    print_line(std::string("chooser opened in: ") + (opened_in != nullptr ? opened_in : "(no folder)"));
    g_free(opened_in);
    ticks_without_folder = 0;
    prepared = chooser;
    if (saving) {
      gtk_file_chooser_set_current_folder(chooser, answer.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, answer.filename().c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, answer.c_str());
    }
    return G_SOURCE_CONTINUE;
  }
  gchar* shown = saving ? gtk_file_chooser_get_current_folder(chooser) : gtk_file_chooser_get_filename(chooser);
  const bool ready = shown != nullptr && (saving || answer == shown);
  g_free(shown);
  GtkWidget* accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  if (!ready || accept == nullptr) return G_SOURCE_CONTINUE;
  pending_answers.pop_front();
  prepared = nullptr;
  gtk_button_clicked(GTK_BUTTON(accept));
  return G_SOURCE_CONTINUE;
}

void save_screenshot(const std::filesystem::path& file) {
  auto* window = visible_toplevel<GtkWindow>(GTK_TYPE_WINDOW, false);
  GdkWindow* surface = window != nullptr ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  if (surface == nullptr) return print_line("{\"screenshotFailed\":\"no window\"}");
  GdkPixbuf* image = gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface), gdk_window_get_height(surface));
  GError* error = nullptr;
  if (image == nullptr || gdk_pixbuf_save(image, file.c_str(), "png", &error, nullptr) == FALSE) {
    print_line(std::string("{\"screenshotFailed\":\"") + (error != nullptr ? error->message : "no image") + "\"}");
  }
  if (error != nullptr) g_error_free(error);
  if (image != nullptr) g_object_unref(image);
}

GtkWidget* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* item = children; item != nullptr && found == nullptr; item = item->next) found = find_web_view(GTK_WIDGET(item->data));
  g_list_free(children);
  return found;
}

struct InputRun {
  std::string id;
  lumora::json actions;
  std::size_t next = 0;
  std::string error;
};
std::deque<InputRun> input_runs;

// One action per turn of the main loop, so the web view handles each before the next.
gboolean play_input(gpointer) {
  if (input_runs.empty()) return G_SOURCE_CONTINUE;
  InputRun& run = input_runs.front();
  auto* window = visible_toplevel<GtkWindow>(GTK_TYPE_WINDOW, false);
  GtkWidget* web_view = window != nullptr ? find_web_view(GTK_WIDGET(window)) : nullptr;
  if (web_view == nullptr) return G_SOURCE_CONTINUE;
  if (run.next < run.actions.size() && run.error.empty()) {
    run.error = lumora::probe::perform(web_view, run.actions[run.next++].dump());
    return G_SOURCE_CONTINUE;
  }
  const std::string script = "window.__lumoraDrive.acted(" + lumora::json(run.id).dump() + ", " + lumora::json(run.error).dump() + ")";
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(web_view), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  input_runs.pop_front();
  return G_SOURCE_CONTINUE;
}

void queue_input(const std::string& message) {
  const auto colon = message.find(':');
  InputRun run{message.substr(0, colon), lumora::json::parse(message.substr(colon + 1), nullptr, false), 0, ""};
  if (!run.actions.is_array()) run.error = "the actions are not a JSON array";
  input_runs.push_back(std::move(run));
}

}  // namespace

// The database as it is now, into `target`; answers whether it was copied whole.
bool copy_database(const std::filesystem::path& target) {
  const char* source_path = std::getenv("LUMORA_PROBE_DB");
  if (source_path == nullptr) return false;
  sqlite3* source = nullptr;
  sqlite3* copy = nullptr;
  bool copied = false;
  if (sqlite3_open_v2(source_path, &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_open(target.c_str(), &copy) == SQLITE_OK) {
    sqlite3_busy_timeout(source, 5000);
    if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main")) {
      copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
      sqlite3_backup_finish(backup);
    }
  }
  sqlite3_close(copy);
  sqlite3_close(source);
  return copied;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lumora-frontend-probe <script.js>...\n");
    return 2;
  }
  lumora::shell::ShellHooks hooks;
  // The scripts run in the order given, so a shared prelude can come first.
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i]);
    std::stringstream script;
    script << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "lumora-frontend-probe: cannot read %s\n", argv[i]);
      return 2;
    }
    hooks.user_scripts.push_back(script.str());
  }
  g_timeout_add(50, &answer_dialogs, nullptr);
  g_timeout_add(10, &play_input, nullptr);
  hooks.message_handler = "lumoraProbe";
  hooks.on_message = [](std::string line) {
    if (line.starts_with("dialog:")) return pending_answers.push_back(output_folder() / line.substr(7));
    if (line == "messages:ok") {
      answer_messages = true;
      return;
    }
    if (line.starts_with("shot:")) return save_screenshot(output_folder() / line.substr(5));
    if (line.starts_with("do:")) return queue_input(line.substr(3));
    if (line.starts_with("copydb:")) {
      const std::string name = line.substr(7);
      return print_line((copy_database(output_folder() / name) ? "copied:" : "not copied:") + name);
    }
    print_line(line);
  };
  lumora::shell::run_with_hooks(std::move(hooks));
}
