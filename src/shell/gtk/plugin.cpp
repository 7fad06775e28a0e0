/*
 * Helpers build the Answer a plugin gives its responder: a JSON value on success or an error text
 * on failure. UnsupportedPlugin answers each call at once with the not-supported error.
 */
#include "shell/gtk/plugin.h"

#include <fmt/format.h>

namespace lumora::shell {

std::string not_supported_error(std::string_view identifier) {
  return fmt::format("{} is not supported on this platform", identifier);
}

// The value is serialised to JSON text for the reply, and the error part is left empty.
Answer json_answer(const json& value) { return Answer{true, Reply::from_json_text(dump_json(value)), {}}; }

Answer error_answer(std::string text) { return Answer{false, {}, std::move(text)}; }

void UnsupportedPlugin::handle(const PluginCall& call, PluginResponder respond) {
  respond(error_answer(not_supported_error(call.identifier)));
}

}  // namespace lumora::shell
