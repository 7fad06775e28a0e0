/*
 * Binds each stored record's members to the placeholders of a whole-row statement, one overload
 * per record type. The values follow the column places of course/record_fields.h.
 */
#include "course/record_binds.h"

namespace lumora {

void bind_row_columns(db::Statement& statement, const Project& project) {
  // Project's six places run id, name, the two times, then the two JSON-text fields.
  statement.bind_all(std::string_view(project.id), std::string_view(project.name), project.created_at,
                     project.updated_at, std::string_view(project.metadata), std::string_view(project.h5p_settings));
}

void bind_row_columns(db::Statement& statement, const Page& page) {
  // ref and cover_image are handed over as optionals, not converted to text first.
  statement.bind_all(std::string_view(page.id), std::string_view(page.project_id), std::string_view(page.title),
                     page.position, page.ref, page.cover_image, std::string_view(page.settings));
}

void bind_row_columns(db::Statement& statement, const Subsection& subsection) {
  statement.bind_all(std::string_view(subsection.id), std::string_view(subsection.page_id),
                     std::string_view(subsection.title), subsection.position, subsection.ref,
                     std::string_view(subsection.settings));
}

void bind_row_columns(db::Statement& statement, const Block& block) {
  // Columns differ from JSON order here: position (place 7) is bound before ref (place 8), while
  // the JSON forms put ref first.
  statement.bind_all(std::string_view(block.id), std::string_view(block.page_id), block.subsection_id,
                     block.parent_id, block.slot, std::string_view(block.component_key), block.position, block.ref,
                     std::string_view(block.props), std::string_view(block.progression), block.xapi_override,
                     std::string_view(block.animation));
}

}  // namespace lumora
