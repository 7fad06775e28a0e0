#pragma once
// The whole package the shell receives at start-up: configuration, embedded files, window
// icon, package information, the grant, the global scripts and the plugin settings. Built
// once by create_context on the configuration thread; read-only from then on.

#include <cstdint>
#include <span>
#include <string>

#include "shell/assets.h"
#include "shell/config.h"
#include "shell/permissions.h"
#include "shell/script_api.h"
#include "util/json.h"

namespace lumora::shell {

struct ShellContext {
  WindowConfig window;
  std::string content_security_policy;
  PackageInfo package;
  std::span<const EmbeddedFile> assets;
  std::span<const std::uint8_t> window_icon;  // 16 x 16 RGBA
  std::span<const GrantEntry> grant;
  std::span<const GlobalScript> global_scripts;
  json plugin_config;  // {"sql": {"preload": []}}; the dialog plugin has no entry
};

// Cannot fail on its constant data.
ShellContext create_context(std::span<const EmbeddedFile> assets);

}  // namespace lumora::shell
