#include "db/record_rows.h"

namespace lumora::db {

Result<Project> project_from_row(const Statement& row) {
  Project p;
  LUMORA_TRY(p.id, row.text("id"));
  LUMORA_TRY(p.name, row.text("name"));
  LUMORA_TRY(p.created_at, row.integer("created_at"));
  LUMORA_TRY(p.updated_at, row.integer("updated_at"));
  LUMORA_TRY(p.metadata, row.text("metadata"));
  LUMORA_TRY(p.h5p_settings, row.text("h5p_settings"));
  return p;
}

Result<Page> page_from_row(const Statement& row) {
  Page p;
  LUMORA_TRY(p.id, row.text("id"));
  LUMORA_TRY(p.project_id, row.text("project_id"));
  LUMORA_TRY(p.title, row.text("title"));
  LUMORA_TRY(p.position, row.integer("position"));
  LUMORA_TRY(p.ref, row.optional_text("ref"));
  LUMORA_TRY(p.cover_image, row.optional_text("cover_image"));
  LUMORA_TRY(p.settings, row.text("settings"));
  return p;
}

Result<Subsection> subsection_from_row(const Statement& row) {
  Subsection s;
  LUMORA_TRY(s.id, row.text("id"));
  LUMORA_TRY(s.page_id, row.text("page_id"));
  LUMORA_TRY(s.title, row.text("title"));
  LUMORA_TRY(s.position, row.integer("position"));
  LUMORA_TRY(s.ref, row.optional_text("ref"));
  LUMORA_TRY(s.settings, row.text("settings"));
  return s;
}

Result<Block> block_from_row(const Statement& row) {
  Block b;
  LUMORA_TRY(b.id, row.text("id"));
  LUMORA_TRY(b.page_id, row.text("page_id"));
  LUMORA_TRY(b.subsection_id, row.optional_text("subsection_id"));
  LUMORA_TRY(b.parent_id, row.optional_text("parent_id"));
  LUMORA_TRY(b.slot, row.optional_text("slot"));
  LUMORA_TRY(b.component_key, row.text("component_key"));
  LUMORA_TRY(b.ref, row.optional_text("ref"));
  LUMORA_TRY(b.position, row.integer("position"));
  LUMORA_TRY(b.props, row.text("props"));
  LUMORA_TRY(b.progression, row.text("progression"));
  LUMORA_TRY(b.xapi_override, row.optional_text("xapi_override"));
  LUMORA_TRY(b.animation, row.text("animation"));
  return b;
}

}  // namespace lumora::db
