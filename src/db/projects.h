#pragma once
// Every statement on the projects table that the project commands run, but the import
// (db/project_import.h) and the reading of one project (db::fetch_project).

#include <cstdint>
#include <string>
#include <string_view>

#include "course/records.h"
#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

// Every project as the JSON array that list_projects answers, the most recently changed first.
Result<std::string> list_projects_json(Pool& pool);

Status insert_project(Pool& pool, const Project& project);

// Writes the name, metadata and settings, and `updated_at` in place of the record's own;
// created_at is not written.
Status update_project(Pool& pool, const Project& project, std::int64_t updated_at);

Status delete_project(Pool& pool, std::string_view project_id);

}  // namespace lumora::db
