#pragma once
// The nesting of blocks: a block's `parent_id` names its container block.
//
// The tree must stay a tree: a block may not be placed inside itself or inside one of
// the blocks nested in it. Every walk here remembers the blocks it has passed, so even a
// loop already present in the table ends the walk instead of running forever.

#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "util/result.h"

namespace lumora::db {

// Refuses `parent_id` when it is `block_id` itself or lies below it in the tree as the
// table holds it on `connection`. An absent parent, or one that names no block, passes
// (the foreign key decides on the latter). Run it in the transaction that writes the
// parent, so that no other writer changes the tree in between.
Status check_parent_keeps_tree(Connection& connection, std::string_view block_id,
                               const std::optional<std::string>& parent_id);

}  // namespace lumora::db
