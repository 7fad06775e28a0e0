#pragma once
// The front end's grant of platform commands ("plugin:<plugin>|<command>").
//
// The grant resolves to a table keyed by command identifier, sorted ascending. Every
// record allows the window labelled "main" only, from a local origin only, with no scope.
// The program's own commands are outside this table and never checked against it.

#include <span>
#include <string>
#include <string_view>

namespace lumora::shell {

struct GrantRecord {
  std::string_view window_pattern;  // matches exactly this window label
};

struct GrantEntry {
  std::string_view identifier;
  std::span<const GrantRecord> records;
};

// 102 identifiers in ascending byte order.
std::span<const GrantEntry> grant_table();

// True for a name of the form "plugin:<plugin>|<command>".
bool is_plugin_command(std::string_view name);

// A page the shell serves itself: its own scheme on "localhost" or a host ending in
// ".localhost". `origin` is "scheme://host" as a browser sends it ("null" for opaque).
bool is_local_origin(std::string_view origin);

// Whether a call of `identifier` from the window `window_label`, made by a page of
// `origin`, is granted.
bool is_granted(std::string_view identifier, std::string_view window_label, std::string_view origin);

// "Command {} not allowed by ACL"
std::string acl_refusal(std::string_view identifier);

}  // namespace lumora::shell
