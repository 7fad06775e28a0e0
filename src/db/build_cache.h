#pragma once
// The statement on the build_cache table: one row per project, the last verification's outcome.

#include <cstdint>
#include <string_view>

#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

// Replaces the project's row: built at `built_at` (seconds), passed or not, with an empty
// output path and content hash.
Status upsert_build_cache(Pool& pool, std::string_view project_id, std::int64_t built_at, bool passed);

}  // namespace lumora::db
