#pragma once
// The desktop shell: a builder that takes plugins, one setup hook and one command handler,
// then runs: it creates the window "main" from the configuration, calls the setup hook
// once on the main thread, and runs the GTK loop until the window is closed, which ends
// the process with exit status 0.
//
// Command calls are served on the main thread, which is blocked in the setup hook until
// it returns, so no call reaches the handler before the hook has registered the state.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "commands/dispatch.h"
#include "shell/context.h"
#include "shell/gtk/plugin.h"

namespace lumora::shell {

// The application handle the setup hook receives: it registers the one managed state.
// Registering a second state keeps the first. Thread-safe.
class AppHandle {
 public:
  void manage(std::shared_ptr<AppState> state);
  std::shared_ptr<AppState> state() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<AppState> state_;
};

using InvokeHandler = bool (*)(const CommandEnv&, std::string, CallBody, Responder);
using SetupHook = std::function<void(AppHandle&)>;

// What a test build adds to the window: scripts injected after the global API (at the
// end of each top-level document), and a script message handler whose messages are
// passed on as text. The production program passes none.
struct ShellHooks {
  std::vector<std::string> user_scripts;
  std::string message_handler;
  std::function<void(std::string)> on_message;
};

class ShellBuilder {
 public:
  // The shell's defaults: its nine built-in plugins (the window plugin; app, event,
  // image, menu, path, resources, tray and webview, which have no counterpart here).
  ShellBuilder();
  ShellBuilder& plugin(std::unique_ptr<Plugin> plugin);
  ShellBuilder& setup(SetupHook hook);
  ShellBuilder& invoke_handler(InvokeHandler handler);
  ShellBuilder& hooks(ShellHooks hooks);

  // Fatal "Error while running Lumora Studio: …" when GTK cannot start, "Failed to
  // setup app: …" when the window or its web view cannot be created.
  [[noreturn]] void run(const ShellContext& context);

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHook setup_;
  InvokeHandler handler_ = nullptr;
  ShellHooks hooks_;
};

// Flushes every log and ends the process with exit status 0 at once, without running
// destructors, so no running command task meets a state being torn down.
[[noreturn]] void end_process();

}  // namespace lumora::shell
