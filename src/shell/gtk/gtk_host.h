#pragma once
// The Host of the real window: native dialogs on the main thread while the calling command
// waits on its worker thread, reveal through the file manager, WebKitGTK's version.
//
// REQUIRES: the dialog methods are called from a worker thread, never the main thread
// (which would wait on itself). The window outlives every call (closing it ends the process).

#include <gtk/gtk.h>

#include "host/host.h"
#include "shell/gtk/dialogs.h"

namespace lumora::shell {

class GtkHost final : public Host {
 public:
  explicit GtkHost(GtkWindow* window) : window_(window) {}

  std::optional<DialogChoice> open_file(const FileDialogRequest& request) override;
  std::optional<DialogChoice> save_file(const FileDialogRequest& request) override;
  void message(const std::string& text) override;
  Status reveal(const std::filesystem::path& file) override;
  std::string webview_version() override;

 private:
  std::optional<DialogChoice> choose(ChooserKind kind, const FileDialogRequest& request);
  GtkWindow* window_;
};

}  // namespace lumora::shell
