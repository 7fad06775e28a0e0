/*
 * Wraps the GTK 3 native file chooser and the message dialog behind a callback. Each `show_`
 * function builds and configures its dialog, then puts the callback on the heap in a pending
 * record. It connects "response" with that record, shows the dialog and returns. The response
 * handler takes the record back into a `unique_ptr`, so it is freed when the handler returns. It
 * gathers the result and calls `done`. The chooser's owning reference travels in the record and is
 * dropped at a later idle turn, not inside the signal.
 */
#include "shell/gtk/dialogs.h"

#include <cctype>

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/main_thread.h"

namespace lumora::shell {

namespace {

// `open_file` leaves the switch and reaches the OPEN return after it.
GtkFileChooserAction action_of(ChooserKind kind) {
  switch (kind) {
    case ChooserKind::save_file: return GTK_FILE_CHOOSER_ACTION_SAVE;
    case ChooserKind::choose_folder: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case ChooserKind::open_file: break;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

// GTK 3 patterns match case-sensitively; "*.[pP][nN][gG]" lets "IMAGE.PNG" through too.
std::string case_blind_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char raw : extension) {
    // `isalpha`, `tolower` and `toupper` need a value that fits unsigned char. For example,
    // "tar.gz" becomes "*.[tT][aA][rR].[gG][zZ]", and a literal "*" becomes "[*]", so it matches
    // only itself.
    const auto c = static_cast<unsigned char>(raw);
    if (std::isalpha(c) != 0) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

// A local path is preferred. Otherwise the URI is used, and if there is neither, an empty string.
DialogChoice choice_of(GFile* file) {
  GCharPtr path(g_file_get_path(file));
  if (path) return DialogChoice::file(path.get());
  GCharPtr uri(g_file_get_uri(file));
  return DialogChoice::non_file(uri ? uri.get() : "");
}

// Holds the only owning reference to the native dialog while it is shown, together with the
// caller's callback.
struct PendingChooser {
  GObjectPtr<GtkFileChooserNative> native;
  std::function<void(std::vector<DialogChoice>)> done;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the record that `show_file_chooser` leaked to the signal; it is deleted when this
  // handler returns.
  std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
  std::vector<DialogChoice> choices;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The list holds new references to each GFile; `g_slist_free_full` drops them once the choices
    // are copied out.
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item != nullptr; item = item->next) choices.push_back(choice_of(G_FILE(item->data)));
    g_slist_free_full(files, g_object_unref);
  }
  // The dialog is still emitting this signal: let it go at a later turn of the loop.
  post_to_main([native = std::shared_ptr<GtkFileChooserNative>(std::move(pending->native))] {}, MainTurn::idle);
  pending->done(std::move(choices));
}

struct PendingMessage {
  std::function<void(bool)> done;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  // Any response other than OK or YES, including closing the window, counts as not accepted.
  std::unique_ptr<PendingMessage> pending(static_cast<PendingMessage*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  pending->done(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
}

}  // namespace

void show_file_chooser(GtkWindow* parent, ChooserSpec spec, std::function<void(std::vector<DialogChoice>)> done) {
  const bool saving = spec.kind == ChooserKind::save_file;
  // An empty title passes null, so GTK chooses its own title.
  GObjectPtr<GtkFileChooserNative> native(gtk_file_chooser_native_new(
      spec.title.empty() ? nullptr : spec.title.c_str(), parent, action_of(spec.kind), saving ? "_Save" : "_Open",
      "_Cancel"));
  auto* chooser = GTK_FILE_CHOOSER(native.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native.get()), TRUE);
  // Save never allows several files, even when a spec says `multiple`.
  gtk_file_chooser_set_select_multiple(chooser, spec.multiple && spec.kind != ChooserKind::save_file);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const auto& filter : spec.request.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) gtk_file_filter_add_pattern(gtk_filter, case_blind_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // the chooser takes the floating reference
  }
  // Media type filters are added after the extension filters, so they come later in the chooser's
  // filter list.
  for (const auto& filter : spec.media_type_filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& type : filter.types) gtk_file_filter_add_mime_type(gtk_filter, type.c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
  if (spec.request.start_dir) gtk_file_chooser_set_current_folder(chooser, spec.request.start_dir->c_str());
  // The name is set only when saving, and after the folder.
  if (saving && spec.request.default_name) gtk_file_chooser_set_current_name(chooser, spec.request.default_name->c_str());

  auto* dialog = GTK_NATIVE_DIALOG(native.get());
  // Heap-allocated because it must outlive this call; `on_chooser_response` owns and frees it.
  auto* pending = new PendingChooser{std::move(native), std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), pending);
  gtk_native_dialog_show(dialog);
}

void show_message(GtkWindow* parent, MessageSpec spec, std::function<void(bool accepted)> done) {
  const GtkMessageType type = spec.kind == MessageKind::error     ? GTK_MESSAGE_ERROR
                              : spec.kind == MessageKind::warning ? GTK_MESSAGE_WARNING
                                                                  : GTK_MESSAGE_INFO;
  const GtkButtonsType buttons = spec.buttons == MessageButtons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                                 : spec.buttons == MessageButtons::yes_no  ? GTK_BUTTONS_YES_NO
                                                                           : GTK_BUTTONS_OK;
  // The text goes through "%s", so a "%" in a message is shown as written and not read as a
  // format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, buttons, "%s",
      spec.text.c_str());
  if (!spec.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), spec.title.c_str());
  // The record is freed in `on_message_response`, which also destroys the dialog before calling
  // `done`.
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new PendingMessage{std::move(done)});
  gtk_widget_show(dialog);
}

}  // namespace lumora::shell
