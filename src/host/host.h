#pragma once
// What a command needs from the desktop: file dialogs, message boxes, showing a file in
// the file manager, and the web view's version. The window implements it with GTK
// (GtkHost); tests and the lumora-invoke driver answer from a script (ScriptedHost).
//
// Thread contract: every method may be called from any command worker thread and blocks
// that thread until the user has answered; implementations run their UI on the main thread.
// Commands never include GTK headers.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace lumora {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the leading point
  bool operator==(const FileFilter&) const = default;
};

struct FileDialogRequest {
  std::vector<FileFilter> filters;           // in the order shown
  std::optional<std::string> default_name;   // save dialogs only
  std::optional<std::filesystem::path> start_dir;
};

// The user's choice: a file path, or a location that is not a file (a URI the
// desktop's portal handed back).
struct DialogChoice {
  std::optional<std::filesystem::path> path;
  std::string location;  // the URI when `path` is absent

  static DialogChoice file(std::filesystem::path p) { return {std::move(p), {}}; }
  static DialogChoice non_file(std::string uri) { return {std::nullopt, std::move(uri)}; }
};

class Host {
 public:
  virtual ~Host() = default;

  // Nothing when the user cancels.
  virtual std::optional<DialogChoice> open_file(const FileDialogRequest& request) = 0;
  virtual std::optional<DialogChoice> save_file(const FileDialogRequest& request) = 0;
  virtual void message(const std::string& text) = 0;
  // Shows the file's folder with the file selected; the error is the OS error's text.
  virtual Status reveal(const std::filesystem::path& file) = 0;
  // The web view's version; "unknown" where there is none.
  virtual std::string webview_version() = 0;
};

// The dialog layer's text for a chosen location that is not a local file: "URL is not a valid path".
std::string not_a_file_path_error();

}  // namespace lumora
