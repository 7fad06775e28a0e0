/*
 * Holds the SQL for the blocks table and routes each block command through shared helpers:
 * append_row for inserts, reorder_rows for reordering, run_statement for deletes and
 * fetch_rows_json for listing. Only update_block runs its own transaction, so the tree check and
 * the UPDATE see the same table.
 */
#include "db/blocks.h"

#include "course/positions.h"
#include "db/append_row.h"
#include "db/block_tree.h"
#include "db/course_queries.h"
#include "db/record_binds.h"
#include "db/record_rows.h"
#include "db/reorder.h"
#include "db/run_statement.h"
#include "db/schema_batch.h"

namespace lumora::db {

namespace {

constexpr std::string_view kBlocksOfPage = "SELECT * FROM blocks WHERE page_id = ? ORDER BY position ASC";
// Sibling sets: nested blocks by container and slot; top-level blocks by page and
// subsection. An absent slot or subsection counts as the empty text.
constexpr std::string_view kHighestNestedPosition =
    "SELECT COALESCE(MAX(position), -1) FROM blocks\n"
    "                 WHERE parent_id = ? AND IFNULL(slot,'') = IFNULL(?,'')";
// MAX over an empty sibling set is NULL, so COALESCE turns it into -1 for position_after to work
// from.
constexpr std::string_view kHighestTopLevelPosition =
    "SELECT COALESCE(MAX(position), -1) FROM blocks\n"
    "                 WHERE page_id = ? AND parent_id IS NULL\n"
    "                   AND IFNULL(subsection_id,'') = IFNULL(?,'')";
constexpr std::string_view kInsertBlock =
    "INSERT INTO blocks (id, page_id, subsection_id, parent_id, slot,\n"
    "                                 component_key, position, ref, props, progression,\n"
    "                                 xapi_override, animation)\n"
    "             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Its parameter order differs from kInsertBlock's; update_block binds it with bind_named_columns
// keyed on this text, while the insert uses bind_row_columns.
constexpr std::string_view kUpdateBlock =
    "UPDATE blocks SET page_id=?, component_key=?, position=?, ref=?, props=?,\n"
    "             progression=?, xapi_override=?, animation=?, subsection_id=?, parent_id=?, slot=?\n"
    "             WHERE id=?";
constexpr std::string_view kDeleteBlock = "DELETE FROM blocks WHERE id = ?";
// With page_id in the WHERE, an id that belongs to another page matches no row and keeps its
// position.
constexpr std::string_view kReorderBlocks = "UPDATE blocks SET position = ? WHERE id = ? AND page_id = ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kHighestNestedPosition.size() == 118 && kHighestTopLevelPosition.size() == 166 &&
              kInsertBlock.size() == 263 && kUpdateBlock.size() == 192);
// These checks run at compile time, so a statement that no longer fits the schema stops the build.
static_assert(statement_fits_schema(kInsertBlock) && statement_fits_schema(kUpdateBlock) &&
              statement_fits_schema(kReorderBlocks));

}  // namespace

Result<std::string> list_blocks_json(Pool& pool, std::string_view page_id) {
  LUMORA_TRY(auto connection, pool.acquire());
  return fetch_rows_json<Block>(*connection, kBlocksOfPage, page_id);
}

Status insert_block(Pool& pool, Block& block) {
  // A nested block's siblings are keyed by parent and slot, a top-level block's by page and
  // subsection; IFNULL makes an absent slot or subsection match siblings stored with NULL or the
  // empty text.
  if (block.parent_id) {
    return append_row(pool, block, kInsertBlock, kHighestNestedPosition, &position_after, block.parent_id, block.slot);
  }
  return append_row(pool, block, kInsertBlock, kHighestTopLevelPosition, &position_after,
                    std::string_view(block.page_id), block.subsection_id);
}

Status update_block(Pool& pool, const Block& block) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto transaction, Transaction::begin(*connection));
  // The tree check runs inside the transaction, before the UPDATE; on failure the function returns
  // early, so the transaction is never committed and nothing is written.
  LUMORA_CHECK(check_parent_keeps_tree(*connection, block.id, block.parent_id));
  LUMORA_TRY(auto statement, connection->prepare(kUpdateBlock));
  bind_named_columns<kUpdateBlock>(statement, block);
  LUMORA_CHECK(statement.run());
  return transaction.commit();
}

Status delete_block(Pool& pool, std::string_view block_id) { return run_statement(pool, kDeleteBlock, block_id); }

Status reorder_blocks(Pool& pool, std::string_view page_id, const std::vector<std::string>& block_ids) {
  return reorder_rows(pool, kReorderBlocks, page_id, block_ids);
}

}  // namespace lumora::db
