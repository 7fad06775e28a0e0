/*
 * Handles page commands over the database. A new page gets a fresh id from new_uuid_v4 and fixed
 * default settings, and is answered as its record JSON. Update takes a whole page record, and
 * reorder takes the project's page ids in their new order.
 */
#include "commands/pages.h"

#include "course/records.h"
#include "db/course_queries.h"
#include "db/pages.h"
#include "util/uuid.h"

namespace lumora::commands {

namespace {

constexpr std::string_view kNewPageSettings = R"({"completionCriteria":"all_blocks","showInToc":true})";

}  // namespace

Result<Reply> list_pages(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(auto pages, db::pages_json(*call.state.db, project_id));
  return Reply::from_json_text(std::move(pages));
}

Result<Reply> create_page(CommandContext& call) {
  Page page;
  LUMORA_TRY(page.project_id, call.args.text("projectId"));
  LUMORA_TRY(page.title, call.args.text("title"));
  page.id = new_uuid_v4();
  // Every new page starts with these settings, stored as written, whatever the caller sends.
  page.settings = kNewPageSettings;
  LUMORA_CHECK(db::insert_page(*call.state.db, page));
  return Reply::from_json_text(record_json(page));
}

Result<Reply> update_page(CommandContext& call) {
  LUMORA_TRY(const auto page, call.args.record("page", &read_page));
  LUMORA_CHECK(db::update_page(*call.state.db, page));
  return Reply::null();
}

Result<Reply> delete_page(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  LUMORA_CHECK(db::delete_page(*call.state.db, page_id));
  return Reply::null();
}

Result<Reply> reorder_pages(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  // Every id must be a string; a non-array or a non-string element is refused before the database
  // is touched.
  LUMORA_TRY(const auto page_ids, call.args.text_list("pageIds"));
  LUMORA_CHECK(db::reorder_pages(*call.state.db, project_id, page_ids));
  return Reply::null();
}

}  // namespace lumora::commands
