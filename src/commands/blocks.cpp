#include "commands/blocks.h"

#include "course/positions.h"
#include "course/records.h"
#include "db/append_row.h"
#include "db/block_tree.h"
#include "db/course_queries.h"
#include "db/record_rows.h"
#include "db/reorder.h"
#include "db/run_statement.h"
#include "util/uuid.h"

namespace lumora::commands {

namespace {

constexpr std::string_view kBlocksOfPage = "SELECT * FROM blocks WHERE page_id = ? ORDER BY position ASC";
// Sibling sets: nested blocks by container and slot; top-level blocks by page and
// subsection. An absent slot or subsection counts as the empty text.
constexpr std::string_view kHighestNestedPosition =
    "SELECT COALESCE(MAX(position), -1) FROM blocks\n"
    "                 WHERE parent_id = ? AND IFNULL(slot,'') = IFNULL(?,'')";
constexpr std::string_view kHighestTopLevelPosition =
    "SELECT COALESCE(MAX(position), -1) FROM blocks\n"
    "                 WHERE page_id = ? AND parent_id IS NULL\n"
    "                   AND IFNULL(subsection_id,'') = IFNULL(?,'')";
constexpr std::string_view kInsertBlock =
    "INSERT INTO blocks (id, page_id, subsection_id, parent_id, slot,\n"
    "                                 component_key, position, ref, props, progression,\n"
    "                                 xapi_override, animation)\n"
    "             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kUpdateBlock =
    "UPDATE blocks SET page_id=?, component_key=?, position=?, ref=?, props=?,\n"
    "             progression=?, xapi_override=?, animation=?, subsection_id=?, parent_id=?, slot=?\n"
    "             WHERE id=?";
constexpr std::string_view kDeleteBlock = "DELETE FROM blocks WHERE id = ?";
constexpr std::string_view kReorderBlocks = "UPDATE blocks SET position = ? WHERE id = ? AND page_id = ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kHighestNestedPosition.size() == 118 && kHighestTopLevelPosition.size() == 166 &&
              kInsertBlock.size() == 263 && kUpdateBlock.size() == 192);

Status update_block_row(db::Pool& pool, const Block& block) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto transaction, db::Transaction::begin(*connection));
  LUMORA_CHECK(db::check_parent_keeps_tree(*connection, block.id, block.parent_id));
  LUMORA_TRY(auto statement, connection->prepare(kUpdateBlock));
  statement.bind_all(block.page_id, block.component_key, block.position, block.ref, block.props, block.progression,
                     block.xapi_override, block.animation, block.subsection_id, block.parent_id, block.slot, block.id);
  LUMORA_CHECK(statement.run());
  return transaction.commit();
}

}  // namespace

Result<Reply> list_blocks(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  LUMORA_TRY(auto connection, call.state.db->acquire());
  LUMORA_TRY(auto blocks, db::fetch_rows_json(*connection, kBlocksOfPage, page_id, &db::block_from_row));
  return Reply::from_json_text(std::move(blocks));
}

Result<Reply> create_block(CommandContext& call) {
  LUMORA_TRY(auto block, call.args.record("block", &read_block));
  block.id = new_uuid_v4();
  auto& pool = *call.state.db;
  if (block.parent_id) {
    LUMORA_CHECK(db::append_row(pool, block, kInsertBlock, kHighestNestedPosition, &position_after,
                            block.parent_id, block.slot));
  } else {
    LUMORA_CHECK(db::append_row(pool, block, kInsertBlock, kHighestTopLevelPosition, &position_after,
                            std::string_view(block.page_id), block.subsection_id));
  }
  return Reply::from_json_text(record_json(block));
}

Result<Reply> update_block(CommandContext& call) {
  LUMORA_TRY(const auto block, call.args.record("block", &read_block));
  // Only this row changes: blocks nested in a moved container keep their page and subsection.
  LUMORA_CHECK(update_block_row(*call.state.db, block));
  return Reply::null();
}

Result<Reply> delete_block(CommandContext& call) {
  LUMORA_TRY(const auto block_id, call.args.text("blockId"));
  // Blocks nested in it go with it, at every depth, by the schema's cascade.
  LUMORA_CHECK(db::run_statement(*call.state.db, kDeleteBlock, block_id));
  return Reply::null();
}

Result<Reply> reorder_blocks(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  LUMORA_TRY(const auto block_ids, call.args.text_list("blockIds"));
  // The page is the parent: the listed blocks are numbered at whatever level they sit.
  LUMORA_CHECK(db::reorder_rows(*call.state.db, kReorderBlocks, page_id, block_ids));
  return Reply::null();
}

}  // namespace lumora::commands
