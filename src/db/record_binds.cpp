#include "db/record_binds.h"

namespace lumora::db {

void bind_row_columns(Statement& statement, const Project& project) {
  statement.bind_all(project.id, project.name, project.created_at, project.updated_at, project.metadata,
                     project.h5p_settings);
}

void bind_row_columns(Statement& statement, const Page& page) {
  statement.bind_all(page.id, page.project_id, page.title, page.position, page.ref, page.cover_image, page.settings);
}

void bind_row_columns(Statement& statement, const Subsection& subsection) {
  statement.bind_all(subsection.id, subsection.page_id, subsection.title, subsection.position, subsection.ref,
                     subsection.settings);
}

void bind_row_columns(Statement& statement, const Block& block) {
  statement.bind_all(block.id, block.page_id, block.subsection_id, block.parent_id, block.slot, block.component_key,
                     block.position, block.ref, block.props, block.progression, block.xapi_override, block.animation);
}

}  // namespace lumora::db
