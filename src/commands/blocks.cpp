#include "commands/blocks.h"

#include "course/records.h"

namespace lumora::commands {

Result<Reply> list_blocks(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  (void)page_id;
  return not_available(call.name);
}

Result<Reply> create_block(CommandContext& call) {
  LUMORA_TRY(const auto block, call.args.record("block", &read_block));
  (void)block;
  return not_available(call.name);
}

Result<Reply> update_block(CommandContext& call) {
  LUMORA_TRY(const auto block, call.args.record("block", &read_block));
  (void)block;
  return not_available(call.name);
}

Result<Reply> delete_block(CommandContext& call) {
  LUMORA_TRY(const auto block_id, call.args.text("blockId"));
  (void)block_id;
  return not_available(call.name);
}

Result<Reply> reorder_blocks(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  (void)page_id;
  LUMORA_TRY(const auto block_ids, call.args.text_list("blockIds"));
  (void)block_ids;
  return not_available(call.name);
}

}  // namespace lumora::commands
