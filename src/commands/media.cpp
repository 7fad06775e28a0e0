#include "commands/media.h"

namespace lumora::commands {

Result<Reply> list_media(CommandContext& call) {
  (void)call;
  return not_available(call.name);
}

Result<Reply> list_project_media(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  return not_available(call.name);
}

Result<Reply> import_media(CommandContext& call) {
  LUMORA_TRY(const auto kind, call.args.text("kind"));
  (void)kind;
  LUMORA_TRY(const auto filename, call.args.text("filename"));
  (void)filename;
  LUMORA_TRY(const auto mime_type, call.args.text("mimeType"));
  (void)mime_type;
  LUMORA_TRY(const auto bytes, call.args.bytes("bytes"));
  (void)bytes;
  LUMORA_TRY(const auto external_url, call.args.optional_text("externalUrl"));
  (void)external_url;
  return not_available(call.name);
}

Result<Reply> get_media_data_url(CommandContext& call) {
  LUMORA_TRY(const auto id, call.args.text("id"));
  (void)id;
  return not_available(call.name);
}

Result<Reply> set_media_external_url(CommandContext& call) {
  LUMORA_TRY(const auto id, call.args.text("id"));
  (void)id;
  LUMORA_TRY(const auto url, call.args.optional_text("url"));
  (void)url;
  return not_available(call.name);
}

Result<Reply> delete_media(CommandContext& call) {
  LUMORA_TRY(const auto id, call.args.text("id"));
  (void)id;
  return not_available(call.name);
}

Result<Reply> add_project_media(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  LUMORA_TRY(const auto media_id, call.args.text("mediaId"));
  (void)media_id;
  return not_available(call.name);
}

Result<Reply> remove_project_media(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  LUMORA_TRY(const auto media_id, call.args.text("mediaId"));
  (void)media_id;
  return not_available(call.name);
}

Result<Reply> set_media_folder(CommandContext& call) {
  LUMORA_TRY(const auto id, call.args.text("id"));
  (void)id;
  LUMORA_TRY(const auto folder, call.args.optional_text("folder"));
  (void)folder;
  return not_available(call.name);
}

}  // namespace lumora::commands
