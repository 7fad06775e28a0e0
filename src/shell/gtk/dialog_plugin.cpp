/*
 * Reads the page's arguments for the dialog plugin's three commands, turns them into dialog specs,
 * and answers the call from the dialog's completion callback. `handle` picks the command.
 * `show_chooser` and `show_message_box` check every argument first; on the first bad one they
 * answer an error and show nothing. Only then do they call `show_file_chooser` or `show_message`.
 * Those return at once, and the answer is built later, inside the callback that runs when the user
 * closes the dialog.
 */
#include "shell/gtk/dialog_plugin.h"

#include <filesystem>

#include <fmt/format.h>

#include "shell/gtk/dialogs.h"
#include "util/path_text.h"

namespace lumora::shell {

namespace {

// An absent or null key gives an empty string, so "title": null behaves like no title. Any other
// non-string is an error that names the key.
Result<std::string> optional_string(const json& args, const char* key) {
  const auto found = args.find(key);
  if (found == args.end() || found->is_null()) return std::string();
  if (!found->is_string()) return fail(fmt::format("invalid args `{}`: {}", key, invalid_type(*found, "a string")));
  return found->get<std::string>();
}

// Never an error: missing, null or non-boolean values all read as false, so "multiple": "yes" is
// false.
bool optional_flag(const json& args, const char* key) {
  const auto found = args.find(key);
  return found != args.end() && found->is_boolean() && found->get<bool>();
}

// Returns at the first malformed entry, so a partly valid list gives no filters at all. For
// example, [{"name": "Images", "extensions": ["png", "jpg"]}] becomes one filter with two
// extensions, and [] gives none.
Result<std::vector<FileFilter>> filters_of(const json& args) {
  std::vector<FileFilter> filters;
  const auto found = args.find("filters");
  if (found == args.end() || found->is_null()) return filters;
  if (!found->is_array()) return fail("invalid args `filters`: expected a list of {name, extensions}");
  for (const auto& item : *found) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("extensions") ||
        !item["extensions"].is_array())
      return fail("invalid args `filters`: expected a list of {name, extensions}");
    FileFilter filter{item["name"].get<std::string>(), {}};
    for (const auto& extension : item["extensions"]) {
      if (!extension.is_string()) return fail("invalid args `filters`: an extension must be a string");
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// A default path names a folder to start in, or a file whose folder and name are used.
void apply_default_path(const std::string& default_path, bool saving, FileDialogRequest& request) {
  // An empty default path leaves the request's folder and name unset.
  if (default_path.empty()) return;
  const std::filesystem::path path(default_path);
  std::error_code error;
  // The error_code overload does not throw, so a missing or unreadable path counts as not a folder
  // and is read as a file path.
  if (std::filesystem::is_directory(path, error)) {
    request.start_dir = path;
    return;
  }
  // When saving, "/home/u/report.txt" gives start folder "/home/u" and name "report.txt"; when
  // opening, only the folder is used. A bare "report.txt" has no parent, so it sets only the save
  // name.
  if (path.has_parent_path()) request.start_dir = path.parent_path();
  if (saving) request.default_name = path.filename().string();
}

Result<json> choice_json(const DialogChoice& choice) {
  // A choice that has no local path is answered as an error rather than passed on as some other
  // text.
  if (!choice.path) return fail(not_a_file_path_error());
  return json(path_text(*choice.path));
}

void show_chooser(const PluginCall& call, PluginResponder respond, bool saving) {
  auto title = optional_string(call.args, "title");
  auto default_path = optional_string(call.args, "defaultPath");
  auto filters = filters_of(call.args);
  // When several arguments are bad, only the first of title, defaultPath and filters, in that
  // order, is reported.
  if (!title || !default_path || !filters) {
    respond(error_answer(!title ? title.error() : !default_path ? default_path.error() : filters.error()));
    return;
  }
  ChooserSpec spec;
  // "directory" is read only when opening; a save is always a save dialog.
  spec.kind = saving                                    ? ChooserKind::save_file
              : optional_flag(call.args, "directory") ? ChooserKind::choose_folder
                                                        : ChooserKind::open_file;
  spec.title = std::move(*title);
  spec.request.filters = std::move(*filters);
  spec.multiple = !saving && optional_flag(call.args, "multiple");
  apply_default_path(*default_path, saving, spec.request);

  // Read before `spec` is moved away, because the callback still needs it to decide between a
  // single path and a list.
  const bool multiple = spec.multiple;
  show_file_chooser(call.window, std::move(spec), [respond = std::move(respond), multiple](std::vector<DialogChoice> choices) {
    // A cancel answers null whether or not "multiple" was asked.
    if (choices.empty()) return respond(json_answer(nullptr));
    // In single mode the answer is a string. In multiple mode it is a list, and one non-local
    // choice fails the whole answer.
    if (!multiple) {
      auto one = choice_json(choices.front());
      return respond(one ? json_answer(*one) : error_answer(one.error()));
    }
    json list = json::array();
    for (const auto& choice : choices) {
      auto one = choice_json(choice);
      if (!one) return respond(error_answer(one.error()));
      list.push_back(std::move(*one));
    }
    respond(json_answer(list));
  });
}

void show_message_box(const PluginCall& call, PluginResponder respond) {
  const auto text = call.args.find("message");
  if (text == call.args.end() || !text->is_string()) {
    respond(error_answer("invalid args `message`: expected a string"));
    return;
  }
  auto title = optional_string(call.args, "title");
  auto kind = optional_string(call.args, "kind");
  auto buttons = optional_string(call.args, "buttons");
  if (!title || !kind || !buttons) {
    respond(error_answer(!title ? title.error() : !kind ? kind.error() : buttons.error()));
    return;
  }
  // Strings that match no known value fall back to the defaults, so "Warning" (capital W), "Ok"
  // and "" all give info with an Ok button.
  MessageSpec spec{text->get<std::string>(), std::move(*title), MessageKind::info, MessageButtons::ok};
  if (*kind == "warning") spec.kind = MessageKind::warning;
  if (*kind == "error") spec.kind = MessageKind::error;
  if (*buttons == "OkCancel") spec.buttons = MessageButtons::ok_cancel;
  if (*buttons == "YesNo") spec.buttons = MessageButtons::yes_no;
  // The answer is true only for Ok or Yes; Cancel, No or closing the dialog give false.
  show_message(call.window, std::move(spec), [respond = std::move(respond)](bool accepted) { respond(json_answer(accepted)); });
}

}  // namespace

void DialogPlugin::handle(const PluginCall& call, PluginResponder respond) {
  if (call.command == "message") return show_message_box(call, std::move(respond));
  if (call.command == "open") return show_chooser(call, std::move(respond), false);
  if (call.command == "save") return show_chooser(call, std::move(respond), true);
  // Any other command, such as "ask", is answered with the not-supported error for the call's
  // identifier.
  respond(error_answer(not_supported_error(call.identifier)));
}

}  // namespace lumora::shell
