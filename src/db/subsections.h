#pragma once
// Every statement on the subsections table that the subsection commands run; the list is
// db::subsections_json (db/course_queries.h).

#include <string>
#include <string_view>
#include <vector>

#include "course/records.h"
#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

// Appends the subsection after its page's others, placed by their count. Sets
// subsection.position.
Status insert_subsection(Pool& pool, Subsection& subsection);

// Moving a subsection to another page leaves its blocks' page_id as it is.
Status update_subsection(Pool& pool, const Subsection& subsection);

// The schema returns the subsection's blocks to their page's body.
Status delete_subsection(Pool& pool, std::string_view subsection_id);

Status reorder_subsections(Pool& pool, std::string_view page_id, const std::vector<std::string>& ids);

}  // namespace lumora::db
