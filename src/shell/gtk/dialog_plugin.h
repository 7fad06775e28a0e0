#pragma once
// The dialog plugin: "message", "open" and "save", shown natively without blocking the
// main loop; the page's call is answered when the user closes the dialog.
//
// Arguments (all optional but `message`):
//   message {"message", "title", "kind": "info"|"warning"|"error",
//            "buttons": "Ok"|"OkCancel"|"YesNo"}        -> true for Ok/Yes, else false
//   open    {"title", "filters": [{"name", "extensions": [..]}], "defaultPath",
//            "multiple", "directory"}                    -> a path, a list (multiple), or null
//   save    {"title", "filters", "defaultPath"}          -> a path, or null

#include "shell/gtk/plugin.h"

namespace lumora::shell {

class DialogPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "dialog"; }
  void handle(const PluginCall& call, PluginResponder respond) override;
};

}  // namespace lumora::shell
