#pragma once
// Every statement on the blocks table that the block commands run.

#include <string>
#include <string_view>
#include <vector>

#include "course/records.h"
#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

// A page's blocks, top-level and nested, as the JSON array that list_blocks answers, in
// ascending position.
Result<std::string> list_blocks_json(Pool& pool, std::string_view page_id);

// Appends the block after the last of its siblings (same container and slot when nested,
// same page and subsection at the top level) and sets block.position.
Status insert_block(Pool& pool, Block& block);

// Writes every column but the id; fails, changing nothing, when the new parent would put the
// block inside itself. Only this row changes: blocks nested in it keep their page and subsection.
Status update_block(Pool& pool, const Block& block);

// Blocks nested in it go with it, at every depth, by the schema's cascade.
Status delete_block(Pool& pool, std::string_view block_id);

// The page is the parent: the listed blocks are numbered at whatever level they sit.
Status reorder_blocks(Pool& pool, std::string_view page_id, const std::vector<std::string>& block_ids);

}  // namespace lumora::db
