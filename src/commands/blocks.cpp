/*
 * Command handlers for a page's blocks. Each reads its named arguments, makes one database call on
 * call.state.db, and replies with JSON text or null.
 */
#include "commands/blocks.h"

#include "course/records.h"
#include "db/blocks.h"
#include "util/uuid.h"

namespace lumora::commands {

Result<Reply> list_blocks(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  LUMORA_TRY(auto blocks, db::list_blocks_json(*call.state.db, page_id));
  return Reply::from_json_text(std::move(blocks));
}

Result<Reply> create_block(CommandContext& call) {
  LUMORA_TRY(auto block, call.args.record("block", &read_block));
  // Any id sent with the block is replaced by a fresh UUID. The reply carries the stored record,
  // so the caller learns the new id.
  block.id = new_uuid_v4();
  LUMORA_CHECK(db::insert_block(*call.state.db, block));
  return Reply::from_json_text(record_json(block));
}

Result<Reply> update_block(CommandContext& call) {
  LUMORA_TRY(const auto block, call.args.record("block", &read_block));
  // The block is written under the id it came with, unlike in create_block.
  LUMORA_CHECK(db::update_block(*call.state.db, block));
  return Reply::null();
}

Result<Reply> delete_block(CommandContext& call) {
  LUMORA_TRY(const auto block_id, call.args.text("blockId"));
  LUMORA_CHECK(db::delete_block(*call.state.db, block_id));
  return Reply::null();
}

Result<Reply> reorder_blocks(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  LUMORA_TRY(const auto block_ids, call.args.text_list("blockIds"));
  // The ids are passed in the order received; how that order is stored is up to
  // db::reorder_blocks.
  LUMORA_CHECK(db::reorder_blocks(*call.state.db, page_id, block_ids));
  return Reply::null();
}

}  // namespace lumora::commands
