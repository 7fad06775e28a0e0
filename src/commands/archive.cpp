/*
 * Handles the commands that save a project archive, save a text export and open an archive. Each
 * reads its request and gets a path, from a dialog or, for an archive with a given path, from
 * inside the exports folder. It then writes or reads the file and replies with JSON text about the
 * path.
 */
#include "commands/archive.h"

#include "archive/archive_records.h"
#include "archive/project_file.h"
#include "archive/user_files.h"
#include "media/confine_path.h"
#include "util/os_error.h"
#include "util/read_file.h"

namespace lumora::commands {

namespace fs = std::filesystem;

namespace {

// Returned as an error when the archive dialog is dismissed, whereas save_text and open_archive
// reply null.
constexpr std::string_view kSaveCanceled = "Save canceled";

// The archive's target: the user's choice, or the given path held inside the exports folder.
Result<fs::path> archive_target(CommandContext& call, const SaveArchiveRequest& req) {
  if (!req.path) {
    LUMORA_TRY(const auto chosen,
               ask_save_path(call.host, FileDialogRequest{{project_file_filter()}, req.suggested_name, std::nullopt}));
    if (!chosen) return fail(std::string(kSaveCanceled));
    return *chosen;
  }
  std::error_code error;
  // The exports folder is created first, so a given path can be confined to it even before
  // anything has been exported.
  fs::create_directories(call.state.output_dir, error);
  if (error) return fail(os_error_text(error));
  return confine_path(call.state.output_dir, *req.path);
}

}  // namespace

Result<Reply> save_archive(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.record("req", &read_save_archive_request));
  LUMORA_TRY(const auto target, archive_target(call, req));
  // A confined path is canonical: no link on it is followed, so none swapped in since counts.
  LUMORA_CHECK(write_user_file(target, req.contents, AtomicWriteOptions{.refuse_links_in_folder = req.path.has_value()}));
  return Reply::from_json_text(saved_path_json(target));
}

Result<Reply> save_text(CommandContext& call) {
  LUMORA_TRY(const auto req, call.args.record("req", &read_save_text_request));
  FileDialogRequest dialog{{}, req.suggested_name, std::nullopt};
  for (const auto& filter : req.filters) dialog.filters.push_back(FileFilter{filter.name, filter.extensions});
  LUMORA_TRY(const auto chosen, ask_save_path(call.host, dialog));
  // A dismissed dialog is not an error here: the reply is null and nothing is written.
  if (!chosen) return Reply::null();
  LUMORA_CHECK(write_user_file(*chosen, req.contents));
  // Only this command records the saved file in written_files; save_archive does not.
  call.state.written_files.record(*chosen);
  return Reply::from_json_text(saved_path_json(*chosen));
}

Result<Reply> open_archive(CommandContext& call) {
  LUMORA_TRY(const auto chosen, ask_open_path(call.host, FileDialogRequest{{project_file_filter()}, std::nullopt, std::nullopt}));
  // A dismissed dialog replies null before any file is read.
  if (!chosen) return Reply::null();
  LUMORA_TRY(const auto contents, read_utf8_file(*chosen));
  return Reply::from_json_text(opened_archive_json(*chosen, contents));
}

}  // namespace lumora::commands
