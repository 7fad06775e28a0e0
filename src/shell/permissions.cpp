/*
 * Holds the grant table and answers whether a platform command may run. is_granted binary-searches
 * kGrant by identifier, then requires a local origin, then a record whose window pattern equals
 * the calling window's label exactly; failing any step denies. kGrant must therefore stay in
 * ascending byte order, and the static_assert pins its length to the 102 that grant_table's
 * declaration promises. acl_refusal supplies the error text for a denied call.
 */
#include "shell/permissions.h"

#include <algorithm>

#include <fmt/format.h>

#include "shell/config.h"

namespace lumora::shell {

namespace {

// The core default set (the nine built-in plugins' defaults), the dialog plugin's default
// set ("allow-message", "allow-save", "allow-open") and seven window permissions, resolved
// for the window "main". "plugin:dialog|message" is granted twice, which changes nothing.
constexpr GrantRecord kOnce[] = {{"main"}};
// Records are shared: every entry's span views one of these two arrays instead of holding its own.
constexpr GrantRecord kTwice[] = {{"main"}, {"main"}};

// Kept sorted by plain byte comparison of the identifiers, as std::lower_bound in is_granted
// needs; an entry placed out of order can make lookups of it or its neighbours fail with no error.
constexpr GrantEntry kGrant[] = {
    {"plugin:app|bundle_type", kOnce},
    {"plugin:app|identifier", kOnce},
    {"plugin:app|name", kOnce},
    {"plugin:app|register_listener", kOnce},
    {"plugin:app|remove_listener", kOnce},
    {"plugin:app|shell_version", kOnce},
    {"plugin:app|supports_multiple_windows", kOnce},
    {"plugin:app|version", kOnce},
    {"plugin:dialog|message", kTwice},
    {"plugin:dialog|open", kOnce},
    {"plugin:dialog|save", kOnce},
    {"plugin:event|emit", kOnce},
    {"plugin:event|emit_to", kOnce},
    {"plugin:event|listen", kOnce},
    {"plugin:event|unlisten", kOnce},
    {"plugin:image|from_bytes", kOnce},
    {"plugin:image|from_path", kOnce},
    {"plugin:image|new", kOnce},
    {"plugin:image|rgba", kOnce},
    {"plugin:image|size", kOnce},
    {"plugin:menu|append", kOnce},
    {"plugin:menu|create_default", kOnce},
    {"plugin:menu|get", kOnce},
    {"plugin:menu|insert", kOnce},
    {"plugin:menu|is_checked", kOnce},
    {"plugin:menu|is_enabled", kOnce},
    {"plugin:menu|items", kOnce},
    {"plugin:menu|new", kOnce},
    {"plugin:menu|popup", kOnce},
    {"plugin:menu|prepend", kOnce},
    {"plugin:menu|remove", kOnce},
    {"plugin:menu|remove_at", kOnce},
    {"plugin:menu|set_accelerator", kOnce},
    {"plugin:menu|set_as_app_menu", kOnce},
    {"plugin:menu|set_as_help_menu_for_nsapp", kOnce},
    {"plugin:menu|set_as_window_menu", kOnce},
    {"plugin:menu|set_as_windows_menu_for_nsapp", kOnce},
    {"plugin:menu|set_checked", kOnce},
    {"plugin:menu|set_enabled", kOnce},
    {"plugin:menu|set_icon", kOnce},
    {"plugin:menu|set_text", kOnce},
    {"plugin:menu|text", kOnce},
    {"plugin:path|basename", kOnce},
    {"plugin:path|dirname", kOnce},
    {"plugin:path|extname", kOnce},
    {"plugin:path|is_absolute", kOnce},
    {"plugin:path|join", kOnce},
    {"plugin:path|normalize", kOnce},
    {"plugin:path|resolve", kOnce},
    {"plugin:path|resolve_directory", kOnce},
    {"plugin:resources|close", kOnce},
    {"plugin:tray|get_by_id", kOnce},
    {"plugin:tray|new", kOnce},
    {"plugin:tray|remove_by_id", kOnce},
    {"plugin:tray|set_icon", kOnce},
    {"plugin:tray|set_icon_as_template", kOnce},
    {"plugin:tray|set_icon_with_as_template", kOnce},
    {"plugin:tray|set_menu", kOnce},
    {"plugin:tray|set_show_menu_on_left_click", kOnce},
    {"plugin:tray|set_temp_dir_path", kOnce},
    {"plugin:tray|set_title", kOnce},
    {"plugin:tray|set_tooltip", kOnce},
    {"plugin:tray|set_visible", kOnce},
    {"plugin:webview|get_all_webviews", kOnce},
    {"plugin:webview|internal_toggle_devtools", kOnce},
    {"plugin:webview|webview_position", kOnce},
    {"plugin:webview|webview_size", kOnce},
    {"plugin:window|activity_name", kOnce},
    {"plugin:window|available_monitors", kOnce},
    {"plugin:window|close", kOnce},
    {"plugin:window|current_monitor", kOnce},
    {"plugin:window|cursor_position", kOnce},
    {"plugin:window|get_all_windows", kOnce},
    {"plugin:window|inner_position", kOnce},
    {"plugin:window|inner_size", kOnce},
    {"plugin:window|internal_toggle_maximize", kOnce},
    {"plugin:window|is_always_on_top", kOnce},
    {"plugin:window|is_closable", kOnce},
    {"plugin:window|is_decorated", kOnce},
    {"plugin:window|is_enabled", kOnce},
    {"plugin:window|is_focused", kOnce},
    {"plugin:window|is_fullscreen", kOnce},
    {"plugin:window|is_maximizable", kOnce},
    {"plugin:window|is_maximized", kOnce},
    {"plugin:window|is_minimizable", kOnce},
    {"plugin:window|is_minimized", kOnce},
    {"plugin:window|is_resizable", kOnce},
    {"plugin:window|is_visible", kOnce},
    {"plugin:window|maximize", kOnce},
    {"plugin:window|minimize", kOnce},
    {"plugin:window|monitor_from_point", kOnce},
    {"plugin:window|outer_position", kOnce},
    {"plugin:window|outer_size", kOnce},
    {"plugin:window|primary_monitor", kOnce},
    {"plugin:window|scale_factor", kOnce},
    {"plugin:window|scene_identifier", kOnce},
    {"plugin:window|set_focus", kOnce},
    {"plugin:window|set_size", kOnce},
    {"plugin:window|set_title", kOnce},
    {"plugin:window|start_dragging", kOnce},
    {"plugin:window|theme", kOnce},
    {"plugin:window|title", kOnce},
};

// Adding or removing an entry breaks the build until this count, and the count stated in the
// header, are changed with it.
static_assert(std::size(kGrant) == 102);

}  // namespace

std::span<const GrantEntry> grant_table() { return kGrant; }

// Only the prefix and the presence of a '|' are checked, so "plugin:|" also passes; the prefix
// holds no '|', so the bar found is always after it.
bool is_plugin_command(std::string_view name) {
  return name.starts_with("plugin:") && name.find('|') != std::string_view::npos;
}

bool is_local_origin(std::string_view origin) {
  // The prefix is compared byte for byte, case included.
  const std::string scheme_prefix = std::string(kAppScheme) + "://";
  if (!origin.starts_with(scheme_prefix)) return false;
  const std::string_view host = origin.substr(scheme_prefix.size());
  // A host with a port, such as "localhost:8080", fails both tests. ".localhost" is 10 characters,
  // so the size test needs a label before it: "app.localhost" passes, while ".localhost" alone
  // does not.
  return host == "localhost" || (host.size() > 10 && host.ends_with(".localhost"));
}

bool is_granted(std::string_view identifier, std::string_view window_label, std::string_view origin) {
  // The comparator takes an entry and the searched identifier, the argument order std::lower_bound
  // uses for a mixed-type search; it yields the first entry not less than `identifier`.
  const auto entry = std::lower_bound(std::begin(kGrant), std::end(kGrant), identifier,
                                      [](const GrantEntry& e, std::string_view id) { return e.identifier < id; });
  // lower_bound only finds where the identifier would sit, so the equality test is still needed to
  // refuse identifiers the table lacks.
  if (entry == std::end(kGrant) || entry->identifier != identifier) return false;
  // Every entry demands a local origin, so the check sits once here rather than in each record.
  if (!is_local_origin(origin)) return false;
  // Labels are compared exactly, with no wildcard, so only the label "main" passes any entry.
  return std::ranges::any_of(entry->records, [&](const GrantRecord& r) { return r.window_pattern == window_label; });
}

std::string acl_refusal(std::string_view identifier) { return fmt::format("Command {} not allowed by ACL", identifier); }

}  // namespace lumora::shell
