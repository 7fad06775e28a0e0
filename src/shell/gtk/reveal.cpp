/*
 * A file is first shown in the file manager through the FileManager1 ShowItems method on the
 * session bus, a synchronous call bounded by a timeout. If the bus, the URI or the call fails,
 * xdg-open is spawned on the file's parent folder, and GLib reaps that child when it ends. An
 * error is returned only when that spawn fails; a failed D-Bus attempt is only logged.
 */
#include "shell/gtk/reveal.h"

#include <spawn.h>

#include <gio/gio.h>
#include <spdlog/spdlog.h>

#include "shell/gtk/gobject_ptr.h"
#include "util/loggers.h"
#include "util/os_error.h"

extern char** environ;

namespace lumora::shell {

namespace {

// This bounds the blocking ShowItems call: with no reply after 5000 ms the call fails and the
// folder fallback runs.
constexpr int kBusTimeoutMs = 5000;

bool show_items_over_dbus(const std::filesystem::path& file) {
  GError* raw_error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  // The bus error is taken over at once so it is freed on every return path, including the early
  // ones.
  GErrorPtr error(raw_error);
  if (!bus) return false;

  // ShowItems takes URIs rather than paths, and g_filename_to_uri returns null for a relative
  // path, which also leads to the fallback.
  GCharPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  if (!uri) return false;
  // This is a null-terminated string array, as the ^as format of g_variant_new expects; the empty
  // string that follows fills the method's second, string argument.
  const gchar* uris[] = {uri.get(), nullptr};
  raw_error = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr,
      &raw_error));
  error.reset(raw_error);
  if (!reply) {
    shell_logger()->debug("FileManager1.ShowItems failed: {}", error ? error->message : "no reply");
    return false;
  }
  return true;
}

Status open_folder(const std::filesystem::path& folder) {
  std::string program = "xdg-open";
  std::string argument = folder.string();
  // posix_spawnp wants mutable char pointers, so the program name and the folder are copied into
  // local strings whose data() is passed.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (const int failed = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); failed != 0)
    return fail(os_error_text(failed));
  // GLib reaps the child when it ends; its outcome is the file manager's business.
  g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
  return {};
}

}  // namespace

// For example, /home/a/notes.txt is first shown selected over D-Bus; if that fails, the folder
// /home/a is opened instead.
Status reveal_in_file_manager(const std::filesystem::path& file) {
  if (show_items_over_dbus(file)) return {};
  return open_folder(file.parent_path());
}

}  // namespace lumora::shell
