/*
 * Stores the global API scripts as constant source text and hands them out in injection order. The
 * shell script defines window.__LUMORA__ and wraps fetch, XMLHttpRequest and sendBeacon for ipc:
 * URLs. The dialog and SQL scripts read that object, take its invoke and attach their own frozen
 * objects to it. The global object itself is not frozen, only its core, window and input members,
 * which is what lets the later scripts add dialog and sql.
 */
#include "shell/script_api.h"

namespace lumora::shell {

namespace {

// Returns at once when __LUMORA__ already exists, so a second run never wraps fetch or
// XMLHttpRequest twice. In invoke, undefined args go out as "{}". A failed answer rejects with its
// parsed JSON, or null when empty, and only a successful octet-stream answer comes back as an
// ArrayBuffer. The fetch wrapper rewrites only channel requests given as a Request or with a body
// that may hold a Blob, dropping the body for GET and HEAD; everything else goes to the page's
// fetch unchanged.
constexpr std::string_view kShellScript = R"js((function () {
  "use strict";
  if (window.__LUMORA__) return;
  const channel = "ipc://localhost/";

  async function invoke(command, args, options) {
    const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const headers = { "Content-Type": raw ? "application/octet-stream" : "application/json" };
    const response = await fetch(channel + encodeURIComponent(command), {
      method: "POST",
      body: raw ? args : JSON.stringify(args === undefined ? {} : args),
      headers: Object.assign(headers, options && options.headers),
    });
    const type = response.headers.get("Content-Type") || "";
    if (response.ok && type.startsWith("application/octet-stream")) return response.arrayBuffer();
    const text = await response.text();
    const value = text === "" ? null : JSON.parse(text);
    if (!response.ok) throw value;
    return value;
  }

  // The shell cannot read a body that holds a Blob: the engine keeps a Blob's bytes away
  // from it and sends only a reference. Bodies bound for the channel that may hold one (a
  // Blob or File, FormData, a stream, a Request) are read here and sent as their bytes; an
  // XMLHttpRequest or a beacon, which cannot wait for the read, is refused with the reason.
  const toChannel = (url) => {
    try { return new URL(String(url), location.href).protocol === "ipc:"; } catch (e) { return false; }
  };
  const mayHoldBlob = (body) => body instanceof Blob || body instanceof FormData || body instanceof ReadableStream;
  const pageFetch = window.fetch;
  window.fetch = async function fetch(input, init) {
    const asRequest = input instanceof Request;
    if (!toChannel(asRequest ? input.url : input) || !(asRequest || (init && mayHoldBlob(init.body))))
      return pageFetch.call(window, input, init);
    const request = new Request(input, init);
    const body = request.method === "GET" || request.method === "HEAD" ? undefined : await request.arrayBuffer();
    return pageFetch.call(window, request.url, { method: request.method, headers: request.headers, body, signal: request.signal });
  };
  const blobRefusal = "the command channel takes text or bytes: read a Blob with its arrayBuffer() first";
  const open = XMLHttpRequest.prototype.open;
  const send = XMLHttpRequest.prototype.send;
  const toChannelRequests = new WeakSet();
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    if (toChannel(url)) toChannelRequests.add(this);
    else toChannelRequests.delete(this);
    return open.call(this, method, url, ...rest);
  };
  XMLHttpRequest.prototype.send = function (body) {
    if (toChannelRequests.has(this) && mayHoldBlob(body)) throw new TypeError(blobRefusal);
    return send.call(this, body);
  };
  const beacon = navigator.sendBeacon;
  if (beacon) {
    navigator.sendBeacon = function (url, body) {
      if (toChannel(url) && mayHoldBlob(body)) throw new TypeError(blobRefusal);
      return beacon.call(navigator, url, body);
    };
  }

  const windowCall = (command) => (args) => invoke("plugin:window|" + command, args || {});
  const windowCommands = ["close", "maximize", "minimize", "set_focus", "set_size", "set_title",
    "start_dragging", "is_maximized", "is_minimized", "is_focused", "is_visible", "is_fullscreen",
    "is_resizable", "is_decorated", "title", "inner_size", "outer_size", "inner_position",
    "outer_position", "scale_factor", "internal_toggle_maximize"];
  const lumoraWindow = {};
  for (const command of windowCommands) lumoraWindow[command] = windowCall(command);

  // The key presses this document has received, so that a close can wait for the ones the
  // author typed that are still on their way to it (see window_close.h).
  let keysReceived = 0;
  window.addEventListener("keydown", () => { keysReceived += 1; }, true);

  Object.defineProperty(window, "__LUMORA__", {
    value: { core: Object.freeze({ invoke }), window: Object.freeze(lumoraWindow),
      input: Object.freeze({ keysReceived: () => keysReceived }) },
    writable: false, configurable: false, enumerable: false,
  });
})();
)js";

// The text is merged after the options, so it wins over any options.message; ask and confirm put
// their buttons default first, so options.buttons can replace it. alert returns before the dialog
// is answered and only logs a failure, while confirm returns the invoke promise rather than a
// boolean.
constexpr std::string_view kDialogScript = R"js((function () {
  "use strict";
  const lumora = window.__LUMORA__;
  if (!lumora) return;
  const invoke = lumora.core.invoke;
  const message = (text, options) =>
    invoke("plugin:dialog|message", Object.assign({}, options || {}, { message: String(text) }));
  lumora.dialog = Object.freeze({
    message,
    ask: (text, options) => message(text, Object.assign({ buttons: "YesNo" }, options || {})),
    confirm: (text, options) => message(text, Object.assign({ buttons: "OkCancel" }, options || {})),
    open: (options) => invoke("plugin:dialog|open", options || {}),
    save: (options) => invoke("plugin:dialog|save", options || {}),
  });
  window.alert = (text) => {
    message(text === undefined ? "" : text).catch((error) => console.error(error));
  };
  window.confirm = (text) => invoke("plugin:dialog|confirm", { message: String(text === undefined ? "" : text) });
})();
)js";

// execute and select send an empty array when `values` is missing; load and close send only the db
// name.
constexpr std::string_view kSqlScript = R"js((function () {
  "use strict";
  const lumora = window.__LUMORA__;
  if (!lumora) return;
  const invoke = lumora.core.invoke;
  lumora.sql = Object.freeze({
    load: (db) => invoke("plugin:sql|load", { db }),
    execute: (db, query, values) => invoke("plugin:sql|execute", { db, query, values: values || [] }),
    select: (db, query, values) => invoke("plugin:sql|select", { db, query, values: values || [] }),
    close: (db) => invoke("plugin:sql|close", { db }),
  });
})();
)js";

// Order matters: dialog and sql return without doing anything when __LUMORA__ is absent, so the
// shell script must run before them.
constexpr GlobalScript kScripts[] = {
    {"shell", kShellScript},
    {"dialog", kDialogScript},
    {"sql", kSqlScript},
};

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const GlobalScript> global_api_scripts() { return kScripts; }

}  // namespace lumora::shell
