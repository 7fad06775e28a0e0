#pragma once
// The global script API that the shell adds to every page before the page's own scripts,
// in this order: the shell's own (window.__LUMORA__ with core.invoke and the window
// calls), the dialog plugin's (which also routes alert() and confirm()), the SQL plugin's.
// The plugin scripts attach only when the shell's global object is present.
//
// core.invoke(command, args, options) POSTs to ipc://localhost/<command>: a JSON body, or
// the bytes themselves for an ArrayBuffer or typed array; options.headers replace the
// request's headers of the same name (bytes that are JSON text already go out with the JSON
// content type). It resolves with the parsed JSON answer (an ArrayBuffer for a binary
// answer) and rejects with the error text. Bodies bound for the channel that may hold a
// Blob, which the shell cannot read, are sent as the bytes they hold (fetch) or refused
// with the reason (XMLHttpRequest, sendBeacon).

#include <span>
#include <string_view>

namespace lumora::shell {

struct GlobalScript {
  std::string_view owner;  // "shell", "dialog", "sql"
  std::string_view source;
};

std::span<const GlobalScript> global_api_scripts();

}  // namespace lumora::shell
