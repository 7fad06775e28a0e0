#pragma once
// Binds a course record to the column list of the statements that write whole rows (the
// create commands and the import). An absent optional field binds NULL.
//
// Column orders (each field's column_place in course/record_fields.h):
//   projects:    id, name, created_at, updated_at, metadata, h5p_settings
//   pages:       id, project_id, title, position, ref, cover_image, settings
//   subsections: id, page_id, title, position, ref, settings
//   blocks:      id, page_id, subsection_id, parent_id, slot, component_key, position, ref,
//                props, progression, xapi_override, animation

#include "course/records.h"
#include "db/sqlite.h"

namespace lumora::db {

void bind_row_columns(Statement& statement, const Project& project);
void bind_row_columns(Statement& statement, const Page& page);
void bind_row_columns(Statement& statement, const Subsection& subsection);
void bind_row_columns(Statement& statement, const Block& block);

}  // namespace lumora::db
