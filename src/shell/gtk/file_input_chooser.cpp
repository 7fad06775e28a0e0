/*
 * Replaces WebKit's chooser for the page's file inputs. On "run-file-chooser" it reads the input's
 * accepted media types and its multiple flag, then picks a starting folder and, for picture or
 * video lists, a filter. It shows the dialog through `show_file_chooser`. The callback either
 * hands the chosen local paths to the WebKit request or cancels it. A reference taken before
 * showing keeps the request alive until that callback drops it.
 */
#include "shell/gtk/file_input_chooser.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk/dialogs.h"

namespace lumora::shell {

namespace {

std::vector<std::string> accepted_types(WebKitFileChooserRequest* request) {
  std::vector<std::string> types;
  // An input without an accept list gives null here, and so an empty vector.
  if (const gchar* const* listed = webkit_file_chooser_request_get_mime_types(request)) {
    for (; *listed != nullptr; ++listed) types.emplace_back(*listed);
  }
  return types;
}

bool all_of_kind(const std::vector<std::string>& types, std::string_view kind) {
  return !types.empty() && std::ranges::all_of(types, [kind](const std::string& t) { return t.starts_with(kind); });
}

// One other type, such as "application/pdf" beside "image/png", makes this false.
bool pictures_or_videos(const std::vector<std::string>& types) {
  return !types.empty() && std::ranges::all_of(types, [](const std::string& t) { return t.starts_with("image/") || t.starts_with("video/"); });
}

// The special folder may be unset, or name a folder that does not exist; both give nullopt, and
// the error_code overload does not throw.
std::optional<std::string> existing_folder(GUserDirectory directory) {
  const gchar* folder = g_get_user_special_dir(directory);
  std::error_code error;
  if (folder == nullptr || !std::filesystem::is_directory(folder, error)) return std::nullopt;
  return std::string(folder);
}

// ["video/mp4"] starts in Videos, ["image/png", "video/mp4"] in Pictures, and [] or
// ["application/pdf"] in the home folder. The home folder is also used when the chosen special
// folder is missing.
std::optional<std::string> start_folder(const std::vector<std::string>& types) {
  if (pictures_or_videos(types)) {
    const auto kind = all_of_kind(types, "video/") ? G_USER_DIRECTORY_VIDEOS : G_USER_DIRECTORY_PICTURES;
    if (auto folder = existing_folder(kind)) return folder;
  }
  return std::string(g_get_home_dir());
}

// Only reached when every type is a picture or a video, so the last case is a mix of both.
std::string filter_name(const std::vector<std::string>& types) {
  if (all_of_kind(types, "image/")) return "Pictures";
  if (all_of_kind(types, "video/")) return "Videos";
  return "Pictures and videos";
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  const auto types = accepted_types(request);
  ChooserSpec spec;
  spec.kind = ChooserKind::open_file;
  spec.multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE;
  spec.request.start_dir = start_folder(types);
  // Other accept lists get no filter, so every file is offered.
  if (pictures_or_videos(types)) spec.media_type_filters.push_back({filter_name(types), types});

  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // The view may not yet sit in a real window; the dialog then has no parent.
  GtkWindow* parent = gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  g_object_ref(request);
  show_file_chooser(parent, std::move(spec),
                    [request](std::vector<DialogChoice> choices) {
                      // A file input takes local files only; a chosen location without a
                      // path (a network share the file system does not mount) is left out.
                      std::vector<const gchar*> paths;
                      for (const auto& choice : choices) {
                        if (choice.path) paths.push_back(choice.path->c_str());
                      }
                      // Cancels both when the user cancelled and when every choice lacked a local
                      // path.
                      if (paths.empty()) {
                        webkit_file_chooser_request_cancel(request);
                      } else {
                        // WebKit takes a null-terminated array. The strings belong to `choices`,
                        // which lives until this callback returns.
                        paths.push_back(nullptr);
                        webkit_file_chooser_request_select_files(request, paths.data());
                      }
                      g_object_unref(request);
                    });
  return TRUE;  // handled: WebKit shows no chooser of its own
}

}  // namespace

void choose_files_for_inputs(WebKitWebView* view) {
  // No user data is passed; each request carries all the handler needs.
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), nullptr);
}

}  // namespace lumora::shell
