/*
 * Walks up the parent chain from a proposed parent, one SELECT per step on the caller's
 * connection, and fails if the chain reaches the block itself.
 */
#include "db/block_tree.h"

#include <unordered_set>

#include <fmt/format.h>

namespace lumora::db {

namespace {

constexpr std::string_view kParentOfBlock = "SELECT parent_id FROM blocks WHERE id = ?";

}  // namespace

Status check_parent_keeps_tree(Connection& connection, std::string_view block_id,
                               const std::optional<std::string>& parent_id) {
  std::unordered_set<std::string> passed;
  std::optional<std::string> current = parent_id;
  // For example, moving A under C, where C's parent is B and B's parent is A, visits C, then B,
  // then A, which equals block_id and fails.
  while (current) {
    if (*current == block_id)
      return fail(fmt::format("Block \"{}\" cannot be placed inside itself or inside a block nested in it.", block_id));
    if (!passed.insert(*current).second) break;  // a loop that does not pass through this block
    LUMORA_TRY(auto statement, connection.prepare(kParentOfBlock));
    statement.bind(1, std::string_view(*current));
    LUMORA_TRY(const bool found, statement.step());
    // A parent that names no row ends the walk with success.
    if (!found) break;
    LUMORA_TRY(current, statement.optional_text("parent_id"));
  }
  return {};
}

}  // namespace lumora::db
