#include "commands/uploads.h"

#include "media/file_io.h"
#include "media/media_store.h"
#include "media/media_type.h"
#include "media/svg_intake.h"
#include "media/upload_sessions.h"
#include "util/json.h"
#include "util/json_writer.h"
#include "util/read_file.h"

namespace lumora::commands {

Result<Reply> begin_media_upload(CommandContext& call) {
  LUMORA_TRY(auto kind, call.args.text("kind"));
  LUMORA_TRY(auto filename, call.args.text("filename"));
  LUMORA_TRY(auto mime_type, call.args.text("mimeType"));
  if (!is_library_media_type(mime_type)) return fail(std::string(kMediaTypeUploadNotBegun));
  LUMORA_TRY(const auto id, UploadSessions::instance().begin(spool_dir(call.state.data_dir), std::move(kind),
                                                             std::move(filename), std::move(mime_type)));
  return Reply::from_json_text(json_quote(id));
}

Result<Reply> append_media_chunk(CommandContext& call) {
  LUMORA_TRY(const auto upload_id, call.args.text("uploadId"));
  LUMORA_TRY(const auto bytes, call.args.bytes("bytes"));
  LUMORA_TRY(const auto total, UploadSessions::instance().append(upload_id, bytes));
  return Reply::from_json_text(std::to_string(total));
}

Result<Reply> finish_media_upload(CommandContext& call) {
  LUMORA_TRY(const auto upload_id, call.args.text("uploadId"));
  LUMORA_TRY(auto external_url, call.args.optional_text("externalUrl"));
  auto upload = UploadSessions::instance().take(upload_id);
  if (!upload) return fail(std::string(kUnknownUpload));

  std::optional<std::string> cleaned;
  if (is_svg_upload(upload->mime_type, upload->filename)) {
    auto text = read_file_bytes(upload->temp_path);
    auto clean = text ? clean_svg_for_library(*text) : Result<std::string>(fail(std::string(kSvgNotReadable)));
    if (!clean) {
      remove_file_quietly(upload->temp_path);
      return fail(std::move(clean).error());
    }
    if (*clean != *text) cleaned = std::move(*clean);
  }

  NewItem details{std::move(upload->kind),
                  std::move(upload->filename),
                  std::move(upload->mime_type),
                  static_cast<std::int64_t>(upload->byte_count),
                  std::move(upload->content_hash),
                  std::move(external_url)};
  SpoolContent content(upload->temp_path, std::move(cleaned));
  LUMORA_TRY(const auto item, store_media_item(*call.state.db, media_dir(call.state.data_dir), details, content));
  return Reply::from_json_text(record_json(item));
}

Result<Reply> abort_media_upload(CommandContext& call) {
  LUMORA_TRY(const auto upload_id, call.args.text("uploadId"));
  UploadSessions::instance().abort(upload_id);
  return Reply::null();
}

}  // namespace lumora::commands
