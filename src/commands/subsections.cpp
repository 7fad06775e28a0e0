#include "commands/subsections.h"

#include "course/records.h"
#include "db/append_row.h"
#include "db/course_queries.h"
#include "db/reorder.h"
#include "db/run_statement.h"
#include "util/uuid.h"

namespace lumora::commands {

namespace {

constexpr std::string_view kCountSubsections = "SELECT COUNT(*) FROM subsections WHERE page_id = ?";
constexpr std::string_view kInsertSubsection =
    "INSERT INTO subsections (id, page_id, title, position, ref, settings)\n"
    "             VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kUpdateSubsection =
    "UPDATE subsections SET page_id=?, title=?, position=?, ref=?, settings=? WHERE id=?";
constexpr std::string_view kDeleteSubsection = "DELETE FROM subsections WHERE id = ?";
constexpr std::string_view kReorderSubsections = "UPDATE subsections SET position = ? WHERE id = ? AND page_id = ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kInsertSubsection.size() == 108);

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
  subsection.id = new_uuid_v4();
  subsection.settings = kNewSubsectionSettings;
  LUMORA_CHECK(db::append_row(*call.state.db, subsection, kInsertSubsection, kCountSubsections, &db::position_is_count,
                          std::string_view(subsection.page_id)));
  return Reply::from_json_text(record_json(subsection));
}

Result<Reply> update_subsection(CommandContext& call) {
  LUMORA_TRY(const auto subsection, call.args.record("subsection", &read_subsection));
  // Moving a subsection to another page leaves its blocks' page_id as it is.
  LUMORA_CHECK(db::run_statement(*call.state.db, kUpdateSubsection, subsection.page_id, subsection.title,
                                 subsection.position, subsection.ref, subsection.settings, subsection.id));
  return Reply::null();
}

Result<Reply> delete_subsection(CommandContext& call) {
  LUMORA_TRY(const auto subsection_id, call.args.text("subsectionId"));
  // The schema returns the subsection's blocks to their page's body.
  LUMORA_CHECK(db::run_statement(*call.state.db, kDeleteSubsection, subsection_id));
  return Reply::null();
}

Result<Reply> reorder_subsections(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  LUMORA_TRY(const auto ids, call.args.text_list("ids"));
  LUMORA_CHECK(db::reorder_rows(*call.state.db, kReorderSubsections, page_id, ids));
  return Reply::null();
}

}  // namespace lumora::commands
