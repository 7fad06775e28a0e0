#pragma once
// Writes a whole project with its pages, subsections and blocks in one write transaction,
// keeping every identifier, time and position as given.
//
// Order: the project, the pages, the subsections, the top-level blocks, then the nested
// blocks (each list in its given order), so that rows go in before the rows that refer to
// them. Every statement is an INSERT OR REPLACE: re-importing a project over itself first
// removes its old rows by cascade, and an id repeated within one list leaves the last one.
//
// The import never touches another project's content: once the project row is written, a
// page, subsection or block id that already exists and was not written earlier in this
// import belongs to someone else, and the import is refused. A nested block whose parent
// lies inside its own subtree is refused as well. The first failure rolls everything back.

#include "course/project_import.h"
#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

Status import_project_rows(Pool& pool, const ProjectImport& import);

}  // namespace lumora::db
