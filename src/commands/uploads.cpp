#include "commands/uploads.h"

namespace lumora::commands {

Result<Reply> begin_media_upload(CommandContext& call) {
  LUMORA_TRY(const auto kind, call.args.text("kind"));
  (void)kind;
  LUMORA_TRY(const auto filename, call.args.text("filename"));
  (void)filename;
  LUMORA_TRY(const auto mime_type, call.args.text("mimeType"));
  (void)mime_type;
  return not_available(call.name);
}

Result<Reply> append_media_chunk(CommandContext& call) {
  LUMORA_TRY(const auto upload_id, call.args.text("uploadId"));
  (void)upload_id;
  LUMORA_TRY(const auto bytes, call.args.bytes("bytes"));
  (void)bytes;
  return not_available(call.name);
}

Result<Reply> finish_media_upload(CommandContext& call) {
  LUMORA_TRY(const auto upload_id, call.args.text("uploadId"));
  (void)upload_id;
  LUMORA_TRY(const auto external_url, call.args.optional_text("externalUrl"));
  (void)external_url;
  return not_available(call.name);
}

Result<Reply> abort_media_upload(CommandContext& call) {
  LUMORA_TRY(const auto upload_id, call.args.text("uploadId"));
  (void)upload_id;
  return not_available(call.name);
}

}  // namespace lumora::commands
