#pragma once
// The one reorder procedure of pages, subsections and blocks.
//
// In one write transaction, the row named by ids[i] under `parent_id` gets position i, in
// list order. `update_sql` takes (position, id, parent id) in that order. An id that names
// no row under the parent changes nothing and still uses up its index; an id listed twice
// ends with the index of its last occurrence. The first failing statement rolls back the
// whole call; an empty list begins and commits all the same.

#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

Status reorder_rows(Pool& pool, std::string_view update_sql, std::string_view parent_id,
                    const std::vector<std::string>& ids);

}  // namespace lumora::db
