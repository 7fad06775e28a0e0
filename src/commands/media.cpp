/*
 * Handles the media library commands. Each reads its arguments, then calls the database queries or
 * the media store under the data directory's media folder, and answers JSON text or null.
 * import_media accepts only library media types before taking the bytes in. get_media_data_url
 * answers null, not an error, when the item, its file path or its bytes are missing.
 * set_media_folder trims Unicode space from the folder name and stores an empty result as no
 * folder.
 */
#include "commands/media.h"

#include "db/media_queries.h"
#include "media/data_url.h"
#include "media/media_intake.h"
#include "media/media_store.h"
#include "media/media_type.h"
#include "util/clock.h"
#include "util/json.h"
#include "util/json_writer.h"
#include "util/read_file.h"
#include "util/unicode_space.h"

namespace lumora::commands {

Result<Reply> list_media(CommandContext& call) {
  LUMORA_TRY(auto items, db::list_media_json(*call.state.db));
  return Reply::from_json_text(std::move(items));
}

Result<Reply> list_project_media(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(auto items, db::list_project_media_json(*call.state.db, project_id));
  return Reply::from_json_text(std::move(items));
}

Result<Reply> import_media(CommandContext& call) {
  LUMORA_TRY(auto kind, call.args.text("kind"));
  LUMORA_TRY(auto filename, call.args.text("filename"));
  LUMORA_TRY(auto mime_type, call.args.text("mimeType"));
  LUMORA_TRY(const auto bytes, call.args.bytes("bytes"));
  // Every argument is read before the type check, so a malformed argument is reported even for a
  // type the library refuses.
  LUMORA_TRY(auto external_url, call.args.optional_text("externalUrl"));
  if (!is_library_media_type(mime_type)) return fail(std::string(kMediaTypeNotStored));
  LUMORA_TRY(const auto item,
             take_into_library(*call.state.db, media_dir(call.state.data_dir),
                               {std::move(kind), std::move(filename), std::move(mime_type), std::move(external_url)},
                               HeldBytes{bytes}));
  return Reply::from_json_text(record_json(item));
}

Result<Reply> get_media_data_url(CommandContext& call) {
  LUMORA_TRY(const auto id, call.args.text("id"));
  LUMORA_TRY(const auto item, db::fetch_media(*call.state.db, id));
  // A missing item, a missing file path and an unreadable file all answer null, so the caller
  // cannot tell them apart.
  if (!item) return Reply::null();
  const auto path = item_file_path(media_dir(call.state.data_dir), id);
  if (!path) return Reply::null();
  const auto bytes = read_file_bytes(*path);
  if (!bytes) return Reply::null();
  return Reply::from_json_text(json_quote(data_url(item->mime_type, *bytes)));
}

Result<Reply> set_media_external_url(CommandContext& call) {
  LUMORA_TRY(const auto id, call.args.text("id"));
  LUMORA_TRY(const auto url, call.args.optional_text("url"));
  LUMORA_CHECK(db::set_media_external_url(*call.state.db, id, url));
  return Reply::null();
}

Result<Reply> delete_media(CommandContext& call) {
  LUMORA_TRY(const auto id, call.args.text("id"));
  LUMORA_CHECK(delete_media_item(*call.state.db, media_dir(call.state.data_dir), id));
  return Reply::null();
}

Result<Reply> add_project_media(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(const auto media_id, call.args.text("mediaId"));
  LUMORA_CHECK(db::add_project_media(*call.state.db, project_id, media_id, now_ms()));
  return Reply::null();
}

Result<Reply> remove_project_media(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(const auto media_id, call.args.text("mediaId"));
  LUMORA_CHECK(db::remove_project_media(*call.state.db, project_id, media_id));
  return Reply::null();
}

Result<Reply> set_media_folder(CommandContext& call) {
  LUMORA_TRY(const auto id, call.args.text("id"));
  LUMORA_TRY(const auto folder, call.args.optional_text("folder"));
  std::optional<std::string> trimmed;
  // An absent folder and a name made only of spaces both clear the folder; for example, "  Slides
  // " is stored as "Slides".
  if (folder) {
    const std::string_view name = trim_unicode_space(*folder);
    if (!name.empty()) trimmed = std::string(name);
  }
  LUMORA_CHECK(db::set_media_folder(*call.state.db, id, trimmed));
  return Reply::null();
}

}  // namespace lumora::commands
