// GtkHost on a real display: the dialog runs on the main loop while the calling worker
// waits, and the worker gets the user's answer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include <gtk/gtk.h>

#include "shell/gtk/gtk_host.h"
#include "shell/xvfb.h"
#include "support/test_env.h"

namespace lumora::shell {
namespace {

// GTK is started once per process, on a display of our own that ends with the process.
GtkWindow* test_window() {
  // Both statics are built on the first call only, so every test shares one display and one GTK
  // instance; if the server is not running or GTK cannot start, each later call returns nullptr
  // and the test stops at its ASSERT_NE.
  static const testing::XvfbServer x(testing::XvfbServer::Lifetime::until_last_client);
  static GtkWindow* window = [] {
    if (!x.running()) return static_cast<GtkWindow*>(nullptr);
    // These variables must be set before gtk_init_check reads them, so GTK connects over X to this
    // display, not to a Wayland session, and without the accessibility bridge or the user's
    // session bus.
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", testing::kNoSessionBus, 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("GTK_USE_PORTAL");
    if (gtk_init_check(nullptr, nullptr) == FALSE) return static_cast<GtkWindow*>(nullptr);
    auto* w = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // The window is shown once and handed to every GtkHost; it is never destroyed, so it lasts
    // until the process ends.
    gtk_widget_show(GTK_WIDGET(w));
    return w;
  }();
  return window;
}

// Scans all toplevels and returns the last visible one of `type`, or nullptr when none is shown
// yet, which the caller treats as a reason to try again. Only the list is freed, not the widgets
// in it.
template <class Widget>
Widget* find_dialog(GType type) {
  Widget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      found = static_cast<Widget*>(item->data);
  }
  g_list_free(windows);
  return found;
}

// Turns the main loop until the worker's answer is ready, acting on the dialog once it shows.
template <class T>
T serve_until_ready(std::future<T>& answer, const std::function<bool()>& act) {
  bool acted = false;
  // Each turn dispatches pending main-loop work without blocking, then sleeps 2 ms, so the answer
  // is checked every few milliseconds for up to 20 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    // `act` is called after every turn until it first returns true, then never again, so a dialog
    // is answered once.
    if (!acted) acted = act();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    ADD_FAILURE() << (acted ? "the dialog did not answer" : "the dialog never showed");
    // Returning instead would destroy a std::async future, whose destructor blocks until the
    // worker finishes.
    std::abort();  // the worker still waits on the dialog; nothing sensible can follow
  }
  return answer.get();
}

TEST(GtkHost, MessageBoxWaitsForTheUser) {
  GtkWindow* window = test_window();
  ASSERT_NE(window, nullptr);
  GtkHost host(window);
  std::string shown;
  // The host call runs on a worker thread while this thread turns the main loop in
  // serve_until_ready, where the dialog is shown and answered.
  auto closed = std::async(std::launch::async, [&] {
    host.message("Export finished");
    return true;
  });
  EXPECT_TRUE(serve_until_ready<bool>(closed, [&] {
    auto* dialog = find_dialog<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG);
    if (dialog == nullptr) return false;
    gchar* text = nullptr;
    // g_object_get hands back a copy of the text, freed once it is copied into `shown`.
    g_object_get(dialog, "text", &text, nullptr);
    shown = text != nullptr ? text : "";
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return true;
  }));
  EXPECT_EQ(shown, "Export finished");
}

TEST(GtkHost, SaveDialogAnswersTheChosenPathOrCancel) {
  GtkWindow* window = test_window();
  ASSERT_NE(window, nullptr);
  GtkHost host(window);
  const std::string folder = std::filesystem::temp_directory_path().string();
  // One filter named "Lumora Studio project" for the tessel5p extension, a proposed name and a
  // folder; the checks below expect the dialog to show exactly these.
  const FileDialogRequest request{{{"Lumora Studio project", {"tessel5p"}}}, "course.tessel5p", folder};

  // Each pass starts its own worker with fresh result variables, first clicking Accept, then
  // Cancel.
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accepted" : "cancelled");
    std::vector<std::string> filter_names;
    std::string proposed_name;
    auto chosen = std::async(std::launch::async, [&] { return host.save_file(request); });
    const auto answer = serve_until_ready<std::optional<DialogChoice>>(chosen, [&] {
      auto* dialog = find_dialog<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG);
      if (dialog == nullptr) return false;
      auto* chooser = GTK_FILE_CHOOSER(dialog);
      // The chooser checks the name against its folder, so it answers only once that has loaded.
      gchar* current_folder = gtk_file_chooser_get_current_folder(chooser);
      if (current_folder == nullptr) return false;
      g_free(current_folder);
      GSList* filters = gtk_file_chooser_list_filters(chooser);
      for (GSList* f = filters; f != nullptr; f = f->next) filter_names.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
      g_slist_free(filters);
      gchar* name = gtk_file_chooser_get_current_name(chooser);
      proposed_name = name != nullptr ? name : "";
      g_free(name);
      GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
      if (button == nullptr) return false;
      gtk_button_clicked(GTK_BUTTON(button));
      return true;
    });
    EXPECT_EQ(filter_names, std::vector<std::string>{"Lumora Studio project"});
    EXPECT_EQ(proposed_name, "course.tessel5p");
    if (accept) {
      ASSERT_TRUE(answer && answer->path);
      // With the temp folder /tmp, accepting the proposed name answers /tmp/course.tessel5p.
      EXPECT_EQ(*answer->path, std::filesystem::path(folder) / "course.tessel5p");
    } else {
      EXPECT_FALSE(answer);
    }
  }
}

// A request that names no folder opens in the Documents folder, and every dialog carries the
// program's name rather than the executable's.
TEST(GtkHost, DialogsCarryTheProgramsNameAndStartInDocuments) {
  GtkWindow* window = test_window();
  ASSERT_NE(window, nullptr);
  GtkHost host(window);
  // A private config folder whose user-dirs.dirs names a Documents folder with a space in its
  // path, so the expected start folder is known.
  const testing::TempDir config;
  const auto documents = config.path() / "My Documents";
  std::filesystem::create_directories(documents);
  std::ofstream(config.path() / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  // The old value is copied because setenv may invalidate the pointer getenv returned.
  const std::string kept = old_config != nullptr ? old_config : "";
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);

  for (const bool saving : {false, true}) {
    std::string title;
    std::string folder;
    // An empty request names no folder, so the dialog should start in the Documents folder set up
    // above.
    auto chosen = std::async(std::launch::async, [&] { return saving ? host.save_file({}) : host.open_file({}); });
    serve_until_ready<std::optional<DialogChoice>>(chosen, [&] {
      auto* dialog = find_dialog<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG);
      if (dialog == nullptr) return false;
      gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
      if (current == nullptr) return false;
      folder = current;
      g_free(current);
      title = gtk_window_get_title(GTK_WINDOW(dialog)) != nullptr ? gtk_window_get_title(GTK_WINDOW(dialog)) : "";
      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL)));
      return true;
    });
    EXPECT_EQ(title, saving ? "Save – Lumora Studio" : "Open – Lumora Studio");
    EXPECT_EQ(folder, documents.string());
  }
  // The previous XDG_CONFIG_HOME is put back, or removed if there was none, so later tests see the
  // environment they started with.
  if (old_config != nullptr) setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace lumora::shell
