#pragma once
// The SQL plugin: registered with its settings (no database opened at start-up), and
// granted nothing to the front end, so the grant refuses each of its calls before it is
// reached; the database belongs to the program's own commands.

#include "shell/gtk/plugin.h"

namespace lumora::shell {

class SqlPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "sql"; }
  void handle(const PluginCall& call, PluginResponder respond) override {
    respond(error_answer(not_supported_error(call.identifier)));
  }
};

}  // namespace lumora::shell
