#include "shell/gtk/run.h"

#include <pthread.h>

#include <optional>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/fatal.h"
#include "app/init_app_state.h"
#include "app/logging.h"
#include "commands/dispatch.h"
#include "shell/context.h"
#include "shell/gtk/dialog_plugin.h"
#include "shell/gtk/plugin.h"
#include "util/os_error.h"

namespace lumora {

namespace {

constexpr std::size_t kConfigurationStack = 8 * 1024 * 1024;

// The configuration is built away from the main thread, on a stack of its own size.
shell::ShellContext build_context_on_large_stack() {
  struct Job {
    std::optional<shell::ShellContext> context;
  } job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failed = pthread_attr_setstacksize(&attributes, kConfigurationStack);
  pthread_t thread{};
  if (failed == 0) {
    failed = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
          static_cast<Job*>(data)->context = shell::create_context(shell::embedded_files());
          return nullptr;
        },
        &job);
  }
  pthread_attr_destroy(&attributes);
  if (failed != 0) fatal(fmt::format("unable to create thread with 8MiB stack: {}", os_error_text(failed)));
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

}  // namespace

void setup_app(shell::AppHandle& app) {
  app.manage(init_app_state());
  shell_logger()->debug("application state registered");
}

void run() { shell::run_with_hooks({}); }

namespace shell {

void run_with_hooks(ShellHooks hooks) {
  install_logging();
  ShellBuilder builder;
  // The SQL plugin is registered (no database opened at start-up) and granted nothing to the
  // front end, so the grant refuses each of its calls before it is reached; the database
  // belongs to the program's own commands.
  builder.plugin(std::make_unique<UnsupportedPlugin>("sql"))
      .plugin(std::make_unique<DialogPlugin>())
      .setup(&setup_app)
      .invoke_handler(&dispatch_command)
      .hooks(std::move(hooks));
  const ShellContext context = build_context_on_large_stack();
  builder.run(context);
}

}  // namespace shell

}  // namespace lumora
