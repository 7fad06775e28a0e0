/*
 * Implements the scripted Host. Each dialog call takes the next queued answer under one mutex, and
 * every open, save, message and reveal call appends a HostRequest, which take_requests hands out
 * and clears. Answers must be queued before the call that shows a dialog, and an unused answer
 * stays queued for the next dialog. host_request_line turns one recorded request into the driver's
 * JSON line.
 */
#include "support/scripted_host.h"

#include "util/json.h"

namespace lumora::testing {

void ScriptedHost::queue_path(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  answers_.push_back(DialogChoice::file(std::move(path)));
}

void ScriptedHost::queue_location(std::string uri) {
  std::lock_guard lock(mutex_);
  answers_.push_back(DialogChoice::non_file(std::move(uri)));
}

void ScriptedHost::queue_cancel() {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::nullopt);
}

void ScriptedHost::set_reveal_error(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  reveal_error_ = std::move(error);
}

void ScriptedHost::set_webview_version(std::string version) {
  std::lock_guard lock(mutex_);
  webview_version_ = std::move(version);
}

std::vector<HostRequest> ScriptedHost::take_requests() {
  std::lock_guard lock(mutex_);
  // Swaps in an empty vector, so a second call right after returns nothing.
  return std::exchange(requests_, {});
}

std::optional<DialogChoice> ScriptedHost::answer(std::string kind, const FileDialogRequest& request) {
  std::lock_guard lock(mutex_);
  // The request is recorded before the queue is looked at, so a dialog that an empty queue cancels
  // still appears in take_requests.
  requests_.push_back(HostRequest{std::move(kind), request, {}, {}});
  if (answers_.empty()) return std::nullopt;
  auto choice = std::move(answers_.front());
  answers_.pop_front();
  return choice;
}

std::optional<DialogChoice> ScriptedHost::open_file(const FileDialogRequest& request) {
  return answer("open", request);
}

std::optional<DialogChoice> ScriptedHost::save_file(const FileDialogRequest& request) {
  return answer("save", request);
}

void ScriptedHost::message(const std::string& text) {
  std::lock_guard lock(mutex_);
  requests_.push_back(HostRequest{"message", {}, text, {}});
}

Status ScriptedHost::reveal(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  requests_.push_back(HostRequest{"reveal", {}, {}, file});
  // While an error is set, every reveal fails with it, and the request is recorded either way.
  if (reveal_error_) return fail(*reveal_error_);
  return {};
}

std::string ScriptedHost::webview_version() {
  std::lock_guard lock(mutex_);
  return webview_version_;
}

std::string host_request_line(const HostRequest& request) {
  json host = json::object();
  host["kind"] = request.kind;
  if (request.kind == "open" || request.kind == "save") {
    json filters = json::array();
    for (const auto& filter : request.dialog.filters)
      filters.push_back(json{{"name", filter.name}, {"extensions", filter.extensions}});
    host["filters"] = filters;
    host["defaultName"] = request.dialog.default_name ? json(*request.dialog.default_name) : json();
    host["startDir"] = request.dialog.start_dir ? json(request.dialog.start_dir->string()) : json();
  } else if (request.kind == "message") {
    host["text"] = request.text;
  } else if (request.kind == "reveal") {
    host["path"] = request.path.string();
  }
  // Fixed key order: kind first, then the request's own keys.
  std::string line = "{\"host\":{\"kind\":" + dump_json(host["kind"]);
  // Only keys set above are written; an open or save always has filters, defaultName and startDir,
  // the last two null when unset.
  for (const char* key : {"filters", "defaultName", "startDir", "text", "path"}) {
    if (host.contains(key)) line += ",\"" + std::string(key) + "\":" + dump_json(host[key]);
  }
  return line + "}}";
}

}  // namespace lumora::testing
