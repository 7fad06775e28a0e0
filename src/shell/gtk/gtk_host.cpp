/*
 * Implements Host's dialogs for a caller on a worker thread. Each call posts a task to the main
 * loop; the task shows the dialog, and the dialog's callback fulfils a promise. The caller
 * meanwhile blocks on the matching future. Because the caller waits, the locals captured by
 * reference stay valid until the callback has used them.
 */
#include "shell/gtk/gtk_host.h"

#include <future>

#include <fmt/format.h>
#include <webkit2/webkit2.h>

#include "app/folders.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/reveal.h"

namespace lumora::shell {
namespace {

// The dialog carries the program's name (the desktop would show the executable's), and a
// request that names no folder opens in the Documents folder, not the working folder.
ChooserSpec chooser_for(ChooserKind kind, const FileDialogRequest& request) {
  // Works on a copy of the request, so filling in Documents never changes the caller's request.
  // Multiple selection is off.
  ChooserSpec spec{kind, kind == ChooserKind::save_file ? "Save – Lumora Studio" : "Open – Lumora Studio", request, false, {}};
  if (!spec.request.start_dir) {
    std::error_code error;
    // Documents is used only if it resolves to an existing folder; otherwise the chooser's own
    // default applies.
    if (auto documents = resolve_documents_dir(); documents && std::filesystem::is_directory(*documents, error))
      spec.request.start_dir = *documents;
  }
  return spec;
}

}  // namespace

std::optional<DialogChoice> GtkHost::choose(ChooserKind kind, const FileDialogRequest& request) {
  std::promise<std::optional<DialogChoice>> chosen;
  auto answer = chosen.get_future();
  post_to_main([this, kind, &request, &chosen] {
    // With multiple off, at most one choice is expected; only the first is kept.
    show_file_chooser(window_, chooser_for(kind, request), [&chosen](std::vector<DialogChoice> choices) {
      if (choices.empty())
        chosen.set_value(std::nullopt);
      else
        chosen.set_value(std::move(choices.front()));
    });
  });
  return answer.get();
}

std::optional<DialogChoice> GtkHost::open_file(const FileDialogRequest& request) {
  return choose(ChooserKind::open_file, request);
}

std::optional<DialogChoice> GtkHost::save_file(const FileDialogRequest& request) {
  return choose(ChooserKind::save_file, request);
}

void GtkHost::message(const std::string& text) {
  std::promise<void> closed;
  auto done = closed.get_future();
  post_to_main([this, &text, &closed] {
    // No title, info kind and an Ok button; the accepted flag is ignored, since the caller only
    // waits for the close.
    show_message(window_, MessageSpec{text, {}, MessageKind::info, MessageButtons::ok},
                 [&closed](bool) { closed.set_value(); });
  });
  done.get();
}

Status GtkHost::reveal(const std::filesystem::path& file) { return reveal_in_file_manager(file); }

std::string GtkHost::webview_version() {
  return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version());
}

}  // namespace lumora::shell
