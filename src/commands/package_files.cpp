/*
 * Lets the user save an exported package through a save dialog and later show that file in the
 * system file browser. save_export records each path it writes in the session's written-files set,
 * and reveal_in_folder only reveals a path found there.
 */
#include "commands/package_files.h"

#include "build/export_name.h"
#include "archive/user_files.h"
#include "util/path_text.h"

namespace lumora::commands {

Result<Reply> reveal_in_folder(CommandContext& call) {
  LUMORA_TRY(const auto path, call.args.text("path"));
  std::error_code error;
  // Canonicalizing fails for a file that no longer exists, and that failure is reported before the
  // session check.
  const auto canonical = std::filesystem::canonical(path, error);
  if (error) return fail("That file no longer exists.");
  if (!call.state.written_files.contains(canonical)) return fail("That file was not written by this session.");
  if (auto shown = call.host.reveal(canonical); !shown) return fail("Could not open Explorer: " + shown.error());
  return Reply::null();
}

Result<Reply> save_export(CommandContext& call) {
  LUMORA_TRY(const auto bytes, call.args.bytes("bytes"));
  LUMORA_TRY(const auto suggested_name, call.args.text("suggestedName"));

  const auto extension = export_extension(suggested_name);
  FileDialogRequest dialog;
  dialog.filters = {FileFilter{export_filter_label(extension), {extension}}};
  dialog.default_name = suggested_name;
  dialog.start_dir = call.state.output_dir;
  LUMORA_TRY(const auto chosen, ask_save_path(call.host, dialog));
  // A cancelled dialog is answered as an error, not as null.
  if (!chosen) return fail("Save cancelled");
  const auto& path = *chosen;
  LUMORA_CHECK(write_user_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  call.state.written_files.record(path);
  return Reply::from_json_text(json_quote(path_text(path)));
}

}  // namespace lumora::commands
