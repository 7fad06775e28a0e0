/*
 * Command handlers for per-project snapshot files. Each one finds the project's snapshot folder
 * under the data directory with snapshot_dir. It then writes, lists, deletes or reads a file there
 * through the archive store and turns the result into a JSON reply.
 */
#include "commands/snapshots.h"

#include "archive/archive_records.h"
#include "archive/snapshot_store.h"
#include "util/clock.h"

namespace lumora::commands {

Result<Reply> write_snapshot(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.record("req", &read_snapshot_request));
  LUMORA_TRY(const auto folder, snapshot_dir(call.state.data_dir, req.project_id));
  // The current time from now_seconds() goes to the store with the contents, and the reply is the
  // JSON built from the path the store returns.
  LUMORA_TRY(const auto path, write_snapshot_file(folder, req.contents, now_seconds()));
  return Reply::from_json_text(saved_path_json(path));
}

Result<Reply> list_snapshots(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(const auto folder, snapshot_dir(call.state.data_dir, project_id));
  LUMORA_TRY(const auto infos, list_snapshot_files(folder));
  return Reply::from_json_text(snapshot_infos_json(infos));
}

Result<Reply> delete_snapshot(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(const auto path, call.args.text("path"));
  LUMORA_TRY(const auto folder, snapshot_dir(call.state.data_dir, project_id));
  // Delete answers null on success, so its reply carries no data.
  LUMORA_CHECK(delete_snapshot_file(folder, path));
  return Reply::null();
}

Result<Reply> read_snapshot(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(const auto path, call.args.text("path"));
  LUMORA_TRY(const auto folder, snapshot_dir(call.state.data_dir, project_id));
  LUMORA_TRY(const auto text, read_snapshot_file(folder, path));
  // The file's text goes back as one quoted JSON string from json_quote and is not parsed as JSON.
  return Reply::from_json_text(json_quote(text));
}

}  // namespace lumora::commands
