#pragma once
// The command channel: the page POSTs to ipc://localhost/<command> (the name percent-
// encoded) with a JSON body, or with the raw bytes under "Content-Type:
// application/octet-stream". The answer is 200 with the JSON text ("application/json") or
// the raw bytes ("application/octet-stream"), or 400 with the error text as a JSON string.
//
// Routing, on the main thread:
// - "plugin:<plugin>|<command>": the grant decides, by the calling window's label and the
//   calling page's origin; a refused call is answered "Command {} not allowed by ACL" and
//   nothing else happens. A granted call goes to its plugin.
// - any other name: only pages of the application's own origin may call; others are
//   refused with the same text. The rest goes to the command handler, and a name it does
//   not know is answered "Command {} not found".

#include <map>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "app/task_pool.h"
#include "shell/gtk/plugin.h"
#include "shell/gtk/shell_builder.h"

namespace lumora::shell {

class CommandChannel {
 public:
  CommandChannel(std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler, const AppHandle& app);

  // REQUIRES: before any web view of `context` loads.
  void register_scheme(WebKitWebContext* context);
  // The window whose pages the grant's window label applies to, and the host and task
  // pool the program's commands receive.
  void attach(GtkWindow* window, std::string label, Host* host);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void handle(WebKitURISchemeRequest* request);
  void call_plugin(const std::string& name, const CallBody& body, PluginResponder respond);

  std::map<std::string, std::unique_ptr<Plugin>, std::less<>> plugins_;
  InvokeHandler handler_;
  const AppHandle& app_;
  GtkWindow* window_ = nullptr;
  std::string label_;
  Host* host_ = nullptr;
  TaskPool tasks_;
};

}  // namespace lumora::shell
