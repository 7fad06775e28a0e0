#pragma once
// The shell's fixed configuration: identity, the one window, and the content-security
// policy of the pages it serves. Everything here is constant data of the build; nothing is
// read from a file or the environment.

#include <string>
#include <string_view>

namespace lumora::shell {

// The identifier and version texts live with the application state (app/app_state.h),
// which names the data folder after the identifier.
struct PackageInfo {
  std::string_view name = "Lumora-Studio";
  int major = 1, minor = 0, patch = 0;
  std::string_view authors = "Lumora Studio Team";
  std::string_view description = "";
  std::string_view package_name = "lumora-studio";
};

// The scheme, host and origin the pages are served from, and the command channel's.
inline constexpr std::string_view kAppScheme = "lumora";
inline constexpr std::string_view kAppOrigin = "lumora://localhost";
inline constexpr std::string_view kIpcScheme = "ipc";

struct WindowConfig {
  std::string_view label = "main";
  std::string_view start_page = "index.html";
  std::string_view title = "Lumora Studio";
  int width = 1440, height = 900;          // inner size, device-independent pixels
  int min_width = 1024, min_height = 680;  // no maximum
  bool centred = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true, visible = true, focused = true;
  bool zoom_hotkeys = false;
  bool devtools = false;
};

inline constexpr WindowConfig kMainWindow{};

// The configured policy: each directive as name, a space and its sources, joined by "; ".
std::string content_security_policy();

// The "Content-Security-Policy" header of every HTML answer. The shell adds no nonce or
// hash sources to any directive (the embedded table carries no hashes), so the header is
// the configured policy and 'unsafe-inline' stays in force for script-src and style-src,
// as it must (a nonce or hash source would make the browser ignore it).
const std::string& csp_header();

}  // namespace lumora::shell
