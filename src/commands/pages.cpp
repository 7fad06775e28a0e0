#include "commands/pages.h"

#include "course/records.h"
#include "db/append_row.h"
#include "db/course_queries.h"
#include "db/reorder.h"
#include "db/run_statement.h"
#include "util/uuid.h"

namespace lumora::commands {

namespace {

constexpr std::string_view kCountPages = "SELECT COUNT(*) FROM pages WHERE project_id = ?";
constexpr std::string_view kInsertPage =
    "INSERT INTO pages (id, project_id, title, position, ref, cover_image, settings)\n"
    "             VALUES (?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kUpdatePage =
    "UPDATE pages SET title=?, position=?, ref=?, cover_image=?, settings=? WHERE id=?";
constexpr std::string_view kDeletePage = "DELETE FROM pages WHERE id = ?";
constexpr std::string_view kReorderPages = "UPDATE pages SET position = ? WHERE id = ? AND project_id = ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kInsertPage.size() == 121);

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
  page.settings = kNewPageSettings;
  // The count, not the highest position, gives a new page its place.
  LUMORA_CHECK(db::append_row(*call.state.db, page, kInsertPage, kCountPages, &db::position_is_count,
                          std::string_view(page.project_id)));
  return Reply::from_json_text(record_json(page));
}

Result<Reply> update_page(CommandContext& call) {
  LUMORA_TRY(const auto page, call.args.record("page", &read_page));
  // The page stays in its own project: project_id is not written.
  LUMORA_CHECK(db::run_statement(*call.state.db, kUpdatePage, page.title, page.position, page.ref, page.cover_image,
                                 page.settings, page.id));
  return Reply::null();
}

Result<Reply> delete_page(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  LUMORA_CHECK(db::run_statement(*call.state.db, kDeletePage, page_id));
  return Reply::null();
}

Result<Reply> reorder_pages(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(const auto page_ids, call.args.text_list("pageIds"));
  LUMORA_CHECK(db::reorder_rows(*call.state.db, kReorderPages, project_id, page_ids));
  return Reply::null();
}

}  // namespace lumora::commands
