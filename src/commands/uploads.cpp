/*
 * Command handlers for chunked media uploads through the shared UploadSessions instance. Begin
 * opens a session spooled under the data directory and answers its id. Append adds one chunk and
 * reports the running byte total. Finish takes the session and moves its spooled bytes into the
 * media library, while abort drops the session. The calls run in order: begin, any appends, then
 * finish or abort.
 */
#include "commands/uploads.h"

#include "media/media_intake.h"
#include "media/media_store.h"
#include "media/media_type.h"
#include "media/upload_sessions.h"
#include "util/json.h"
#include "util/json_writer.h"

namespace lumora::commands {

Result<Reply> begin_media_upload(CommandContext& call) {
  LUMORA_TRY(auto kind, call.args.text("kind"));
  LUMORA_TRY(auto filename, call.args.text("filename"));
  LUMORA_TRY(auto mime_type, call.args.text("mimeType"));
  // The MIME type is checked before any session is opened, so a refused type leaves nothing in the
  // spool folder.
  if (!is_library_media_type(mime_type)) return fail(std::string(kMediaTypeUploadNotBegun));
  LUMORA_TRY(const auto id, UploadSessions::instance().begin(spool_dir(call.state.data_dir), std::move(kind),
                                                             std::move(filename), std::move(mime_type)));
  return Reply::from_json_text(json_quote(id));
}

Result<Reply> append_media_chunk(CommandContext& call) {
  LUMORA_TRY(const auto upload_id, call.args.text("uploadId"));
  LUMORA_TRY(const auto bytes, call.args.bytes("bytes"));
  LUMORA_TRY(const auto total, UploadSessions::instance().append(upload_id, bytes));
  // The running total goes back as a bare JSON number.
  return Reply::from_json_text(std::to_string(total));
}

Result<Reply> finish_media_upload(CommandContext& call) {
  LUMORA_TRY(const auto upload_id, call.args.text("uploadId"));
  LUMORA_TRY(auto external_url, call.args.optional_text("externalUrl"));
  auto upload = UploadSessions::instance().take(upload_id);
  // An id with no session gives the kUnknownUpload failure.
  if (!upload) return fail(std::string(kUnknownUpload));

  // The declared kind, name and type plus the optional external URL describe the item. The spooled
  // path, byte count and content hash are moved in from the session.
  LUMORA_TRY(const auto item,
             take_into_library(*call.state.db, media_dir(call.state.data_dir),
                               {std::move(upload->kind), std::move(upload->filename), std::move(upload->mime_type),
                                std::move(external_url)},
                               SpooledBytes{std::move(upload->temp_path), upload->byte_count,
                                            std::move(upload->content_hash)}));
  return Reply::from_json_text(record_json(item));
}

Result<Reply> abort_media_upload(CommandContext& call) {
  LUMORA_TRY(const auto upload_id, call.args.text("uploadId"));
  // Abort returns nothing here, so the reply is null whether or not the id was known.
  UploadSessions::instance().abort(upload_id);
  return Reply::null();
}

}  // namespace lumora::commands
