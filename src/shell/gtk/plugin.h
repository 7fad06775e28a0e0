#pragma once
// A plugin of the shell: it answers the platform commands "plugin:<name>|<command>" that
// the grant lets through. Plugins run on the main thread and answer through the responder
// exactly once, at once or later (a dialog answers when the user closes it).

#include <functional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "commands/reply.h"
#include "util/json.h"

namespace lumora::shell {

struct PluginCall {
  std::string identifier;  // as called: "plugin:window|maximize"
  std::string command;     // "maximize"
  json args;               // a JSON object
  GtkWindow* window;       // the calling window
};

using PluginResponder = std::function<void(Answer)>;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // REQUIRES: main thread.
  virtual void handle(const PluginCall& call, PluginResponder respond) = 0;
};

// "{identifier} is not supported on this platform"
std::string not_supported_error(std::string_view identifier);

Answer json_answer(const json& value);
Answer error_answer(std::string text);

// A built-in plugin of the shell whose commands have no counterpart here: every call is
// answered with not_supported_error.
class UnsupportedPlugin final : public Plugin {
 public:
  explicit UnsupportedPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  void handle(const PluginCall& call, PluginResponder respond) override;

 private:
  std::string name_;
};

}  // namespace lumora::shell
