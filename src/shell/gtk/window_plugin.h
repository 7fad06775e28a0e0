#pragma once
// The window plugin: the window calls the front end relies on (maximise, minimise, close,
// focus, resize, retitle, start a drag, and the state queries), done with GTK. Other
// commands of the plugin answer "not supported on this platform".
//
// Arguments: set_size {"width", "height"} in device-independent pixels; set_title
// {"title"}. Sizes and positions answered are {"width","height"} / {"x","y"} in physical
// pixels (device-independent times scale_factor).

#include "shell/gtk/plugin.h"

namespace lumora::shell {

class WindowPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "window"; }
  void handle(const PluginCall& call, PluginResponder respond) override;
};

}  // namespace lumora::shell
