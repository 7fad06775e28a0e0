/*
 * The state handle keeps the managed state behind a mutex, and the builder collects plugins, a
 * setup hook, a command handler and test hooks. run turns these into a live shell: it starts GTK
 * and registers both URI schemes on the default web context. It then builds the main window,
 * attaches it to the command channel with the plugins, calls the setup hook and enters the GTK
 * loop. The process ends through end_process without unwinding, so the objects made with new are
 * never freed.
 */
#include "shell/gtk/shell_builder.h"

#include <unistd.h>

#include <cstdio>

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <spdlog/spdlog.h>

#include "app/fatal.h"
#include "shell/gtk/command_channel.h"
#include "shell/gtk/gtk_host.h"
#include "shell/gtk/main_window.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/window_plugin.h"

namespace lumora::shell {

void AppHandle::manage(std::shared_ptr<AppState> state) {
  std::lock_guard lock(mutex_);
  if (!state_) state_ = std::move(state);
}

std::shared_ptr<AppState> AppHandle::state() const {
  std::lock_guard lock(mutex_);
  // A copy of the pointer is returned under the lock, so a reader racing manage sees either null
  // or the whole state. It stays null until the setup hook has called manage.
  return state_;
}

ShellBuilder::ShellBuilder() {
  // Plugins are stored in this order: the window plugin, then the eight unsupported names, then
  // whatever plugin() appends.
  plugins_.push_back(std::make_unique<WindowPlugin>());
  for (const char* name : {"app", "event", "image", "menu", "path", "resources", "tray", "webview"})
    plugins_.push_back(std::make_unique<UnsupportedPlugin>(name));
}

ShellBuilder& ShellBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

ShellBuilder& ShellBuilder::invoke_handler(InvokeHandler handler) {
  // If this is never called, the handler stays null and is passed to the channel as it is.
  handler_ = handler;
  return *this;
}

ShellBuilder& ShellBuilder::hooks(ShellHooks hooks) {
  hooks_ = std::move(hooks);
  return *this;
}

void ShellBuilder::run(const ShellContext& context) {
  // GTK gets no command-line arguments, and FALSE here means no display could be opened.
  if (gtk_init_check(nullptr, nullptr) == FALSE)
    fatal("Error while running Lumora Studio: cannot open the display");

  // The shell lives until the process ends; end_process never runs its destructor.
  auto* app = new AppHandle();
  // The plugins are moved into the channel, so the builder holds none after this line.
  auto* channel = new CommandChannel(std::move(plugins_), handler_, *app);
  WebKitWebContext* web_context = webkit_web_context_get_default();
  // Both schemes are registered on the default context before the window and its start page are
  // created, so the first load can already resolve them.
  register_app_scheme(web_context);
  channel->register_scheme(web_context);

  auto window = create_main_window(context, web_context, hooks_);
  if (!window) fatal(fmt::format("Failed to setup app: {}", window.error()));
  auto* host = new GtkHost(window->window);
  // The window is attached under the label from the configuration.
  channel->attach(window->window, std::string(context.window.label), host);

  // The hook runs after the window is attached but before gtk_main, so nothing queued on the loop
  // is served until it returns.
  if (setup_) setup_(*app);
  gtk_main();
  end_process();
}

void end_process() {
  // Every registered spdlog logger is flushed, and then stdio, because _exit skips atexit handlers
  // and stdio's own flushing.
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace lumora::shell
