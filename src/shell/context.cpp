/*
 * Fills one ShellContext from the build's constant configuration and the given file table; the
 * package information keeps its defaults.
 */
#include "shell/context.h"

#include "shell/window_icon.h"

namespace lumora::shell {

ShellContext create_context(std::span<const EmbeddedFile> assets) {
  ShellContext context;
  context.window = kMainWindow;
  context.content_security_policy = content_security_policy();
  context.assets = assets;
  context.window_icon = window_icon_rgba();
  context.grant = grant_table();
  context.global_scripts = global_api_scripts();
  // The plugin settings give the sql plugin an empty preload list.
  context.plugin_config = json{{"sql", json{{"preload", json::array()}}}};
  return context;
}

}  // namespace lumora::shell
