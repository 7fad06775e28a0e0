/*
 * Command handlers for the subsections of a page. Each reads its arguments from the call and runs
 * one query on the shared database in call.state.db. It answers with the list's JSON, the new
 * record's JSON or null.
 */
#include "commands/subsections.h"

#include "course/records.h"
#include "db/course_queries.h"
#include "db/subsections.h"
#include "util/uuid.h"

namespace lumora::commands {

namespace {

// The settings text given to each subsection this file creates, stored unchanged as the JSON-text
// settings field.
constexpr std::string_view kNewSubsectionSettings = R"({"gateOnComplete":true,"showTitle":true})";

}  // namespace

Result<Reply> list_subsections(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  LUMORA_TRY(auto subsections, db::subsections_json(*call.state.db, page_id));
  return Reply::from_json_text(std::move(subsections));
}

Result<Reply> create_subsection(CommandContext& call) {
  Subsection subsection;
  LUMORA_TRY(subsection.page_id, call.args.text("pageId"));
  LUMORA_TRY(subsection.title, call.args.text("title"));
  // The id is a fresh random UUID made here, so create needs only pageId and title from the
  // caller.
  subsection.id = new_uuid_v4();
  subsection.settings = kNewSubsectionSettings;
  LUMORA_CHECK(db::insert_subsection(*call.state.db, subsection));
  return Reply::from_json_text(record_json(subsection));
}

Result<Reply> update_subsection(CommandContext& call) {
  // The whole record is read from the "subsection" argument by read_subsection, so a malformed
  // record fails before the database is touched.
  LUMORA_TRY(const auto subsection, call.args.record("subsection", &read_subsection));
  LUMORA_CHECK(db::update_subsection(*call.state.db, subsection));
  return Reply::null();
}

Result<Reply> delete_subsection(CommandContext& call) {
  LUMORA_TRY(const auto subsection_id, call.args.text("subsectionId"));
  LUMORA_CHECK(db::delete_subsection(*call.state.db, subsection_id));
  return Reply::null();
}

Result<Reply> reorder_subsections(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  // The id list is read as plain texts and passed with the page id to reorder_subsections.
  LUMORA_TRY(const auto ids, call.args.text_list("ids"));
  LUMORA_CHECK(db::reorder_subsections(*call.state.db, page_id, ids));
  return Reply::null();
}

}  // namespace lumora::commands
