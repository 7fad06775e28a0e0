#pragma once
// Every statement on the pages table that the page commands run; the list is
// db::pages_json (db/course_queries.h).

#include <string>
#include <string_view>
#include <vector>

#include "course/records.h"
#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

// Appends the page after its project's others: the count, not the highest position, gives
// its place. Sets page.position.
Status insert_page(Pool& pool, Page& page);

// The page stays in its own project: project_id is not written.
Status update_page(Pool& pool, const Page& page);

Status delete_page(Pool& pool, std::string_view page_id);

Status reorder_pages(Pool& pool, std::string_view project_id, const std::vector<std::string>& page_ids);

}  // namespace lumora::db
