#include "shell/gtk/command_channel.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/fatal.h"
#include "shell/config.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/main_thread.h"
#include "shell/permissions.h"
#include "shell/uri_text.h"
#include "util/loggers.h"

namespace lumora::shell {

namespace {

std::string header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  return value != nullptr ? value : "";
}

// WebKit keeps a Blob's bytes in its network process and sends only a reference with the
// request; asking for such a body resolves that reference through a blob registry this
// process does not have, and the process ends (a null dereference inside
// webkit_uri_scheme_request_get_http_body). So the body is read only for calls that will be
// served, and the shell's script API sends a Blob as the bytes it holds (script_api.h).
Result<std::string> read_body(WebKitURISchemeRequest* request) {
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  std::string body;
  if (!stream) return body;
  // The stream holds bytes (or files) already in this process: blocking reads are short.
  char chunk[64 * 1024];
  for (;;) {
    GError* raw_error = nullptr;
    const gssize read = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, &raw_error);
    const GErrorPtr error(raw_error);
    if (read < 0) return fail(fmt::format("the request body could not be read: {}", error ? error->message : "unknown error"));
    if (read == 0) return body;
    body.append(chunk, static_cast<std::size_t>(read));
  }
}

// The page may read the answer only when it is the application's own; a foreign caller
// still sees the refusal text, never a command's answer.
SchemeAnswer scheme_answer(const Answer& answer, const std::string& origin) {
  SchemeAnswer out;
  if (!answer.ok) {
    out = SchemeAnswer{400, "application/json", json_quote(answer.error), {}};
  } else if (answer.reply.kind == Reply::Kind::raw_bytes) {
    out = SchemeAnswer{200, "application/octet-stream", answer.reply.body, {}};
  } else {
    out = SchemeAnswer{200, "application/json", answer.reply.body, {}};
  }
  out.headers.emplace_back("Access-Control-Allow-Origin", origin.empty() ? "null" : origin);
  out.headers.emplace_back("Vary", "Origin");
  return out;
}

}  // namespace

CommandChannel::CommandChannel(std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler,
                               const AppHandle& app)
    : handler_(handler), app_(app) {
  for (auto& plugin : plugins) {
    std::string name(plugin->name());
    plugins_.emplace(std::move(name), std::move(plugin));
  }
}

void CommandChannel::register_scheme(WebKitWebContext* context) {
  const std::string scheme(kIpcScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &CommandChannel::on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void CommandChannel::attach(GtkWindow* window, std::string label, Host* host) {
  window_ = window;
  label_ = std::move(label);
  host_ = host;
}

void CommandChannel::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<CommandChannel*>(self)->handle(request);
}

void CommandChannel::handle(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* page_uri = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  const std::string page_origin = origin_of(page_uri != nullptr ? page_uri : "");
  // The Origin header names the calling document (a frame's own origin, "null" for an
  // opaque one); without it, the page of the web view is the caller.
  std::string origin = header(headers, "Origin");
  if (origin.empty()) origin = page_origin;

  const char* method_text = webkit_uri_scheme_request_get_http_method(request);
  const std::string_view method = method_text != nullptr ? method_text : "GET";
  if (method == "OPTIONS") {
    SchemeAnswer preflight{204, "text/plain", "", {}};
    preflight.headers = {{"Access-Control-Allow-Origin", origin.empty() ? "null" : origin},
                         {"Access-Control-Allow-Methods", "POST"},
                         {"Access-Control-Allow-Headers", "Content-Type"},
                         {"Vary", "Origin"}};
    finish_scheme_request(request, preflight);
    return;
  }

  const char* path_text = webkit_uri_scheme_request_get_path(request);
  std::string_view path = path_text != nullptr ? path_text : "";
  if (path.starts_with('/')) path.remove_prefix(1);
  const std::string name = percent_decode(path);
  if (method != "POST") {
    finish_scheme_request(request, scheme_answer(error_answer("the command channel takes POST requests"), origin));
    return;
  }

  // One answer per call, delivered on the main thread whichever thread answers.
  std::shared_ptr<WebKitURISchemeRequest> retained = retain(request);
  Responder respond = [retained, origin](Answer answer) {
    post_to_main([retained, origin, answer = std::move(answer)] {
      finish_scheme_request(retained.get(), scheme_answer(answer, origin));
    });
  };

  const bool same_window = view != nullptr && window_ != nullptr && gtk_widget_get_toplevel(GTK_WIDGET(view)) == GTK_WIDGET(window_);
  const std::string_view label = same_window ? std::string_view(label_) : std::string_view();
  const bool raw = header(headers, "Content-Type").starts_with("application/octet-stream");
  // Refused callers are answered before their body is read (see read_body).
  const auto read_call_body = [&]() -> Result<CallBody> {
    LUMORA_TRY(std::string data, read_body(request));
    return raw ? CallBody::raw(std::move(data)) : CallBody::json(std::move(data));
  };

  if (is_plugin_command(name)) {
    if (!is_granted(name, label, origin) || !is_local_origin(page_origin)) {
      shell_logger()->debug("refused {} from {} (window `{}`)", name, origin, label);
      return respond(error_answer(acl_refusal(name)));
    }
    auto body = read_call_body();
    if (!body) return respond(error_answer(std::move(body).error()));
    return call_plugin(name, *body, std::move(respond));
  }

  if (origin != kAppOrigin || page_origin != kAppOrigin || !same_window) {
    shell_logger()->debug("refused {} from {}", name, origin);
    return respond(error_answer(acl_refusal(name)));
  }
  const auto state = app_.state();
  // The main thread was blocked in the setup hook until the state was registered.
  if (!state) fatal("a command call arrived before the application state was registered");
  const CommandEnv env{state, host_, &tasks_};
  auto body = read_call_body();
  if (!body) return respond(error_answer(std::move(body).error()));
  if (!handler_(env, name, std::move(*body), respond)) respond(error_answer(not_found_error(name)));
}

void CommandChannel::call_plugin(const std::string& name, const CallBody& body, PluginResponder respond) {
  // "plugin:<plugin>|<command>"
  const auto bar = name.find('|');
  const std::string plugin_name = name.substr(7, bar - 7);
  const auto plugin = plugins_.find(plugin_name);
  if (plugin == plugins_.end()) return respond(error_answer(not_supported_error(name)));
  if (body.is_raw) return respond(error_answer("the platform commands take a JSON object"));
  auto args = parse_json(body.data.empty() ? std::string_view("{}") : std::string_view(body.data));
  if (!args || !args->is_object()) return respond(error_answer("invalid args: the arguments must be a JSON object"));
  const PluginCall call{name, name.substr(bar + 1), std::move(*args), window_};
  plugin->second->handle(call, std::move(respond));
}

}  // namespace lumora::shell
