#pragma once
// The one description of each stored record: its fields in JSON order, each with its JSON
// key, its column, its place in the column list of the statements that write whole rows,
// its kind and its member (course/field_table.h). Every form is made from it: the JSON
// reader and writer (course/record_reader.h, course/record_writer.h), the import's list
// reader (course/record_list_reader.h), the compile request's objects (build/course_json.h),
// the row reader (db/record_rows.h) and the binder (db/record_binds.h). So a new field is
// one line here, with the schema and its migration, and the statements that name every
// column (db/record_binds.cpp checks those against the schema when it compiles).

#include "course/field_table.h"
#include "course/media_item.h"
#include "course/records.h"

namespace lumora {

template <>
struct RecordFields<Project> {
  static constexpr std::string_view name = "Project";
  static constexpr auto fields = std::make_tuple(
      field("id", "id", 1, FieldKind::text, &Project::id),
      field("name", "name", 2, FieldKind::text, &Project::name),
      field("createdAt", "created_at", 3, FieldKind::integer, &Project::created_at),
      field("updatedAt", "updated_at", 4, FieldKind::integer, &Project::updated_at),
      field("metadata", "metadata", 5, FieldKind::json_text, &Project::metadata),
      field("h5pSettings", "h5p_settings", 6, FieldKind::json_text, &Project::h5p_settings));
};

template <>
struct RecordFields<Page> {
  static constexpr std::string_view name = "Page";
  static constexpr auto fields = std::make_tuple(
      field("id", "id", 1, FieldKind::text, &Page::id),
      field("projectId", "project_id", 2, FieldKind::text, &Page::project_id),
      field("title", "title", 3, FieldKind::text, &Page::title),
      field("position", "position", 4, FieldKind::integer, &Page::position),
      field("ref", "ref", 5, FieldKind::omitted_when_absent, &Page::ref),
      field("coverImage", "cover_image", 6, FieldKind::nullable, &Page::cover_image),
      field("settings", "settings", 7, FieldKind::json_text, &Page::settings));
};

template <>
struct RecordFields<Subsection> {
  static constexpr std::string_view name = "Subsection";
  static constexpr auto fields = std::make_tuple(
      field("id", "id", 1, FieldKind::text, &Subsection::id),
      field("pageId", "page_id", 2, FieldKind::text, &Subsection::page_id),
      field("title", "title", 3, FieldKind::text, &Subsection::title),
      field("position", "position", 4, FieldKind::integer, &Subsection::position),
      field("ref", "ref", 5, FieldKind::omitted_when_absent, &Subsection::ref),
      field("settings", "settings", 6, FieldKind::json_text, &Subsection::settings));
};

// The columns put position before ref; the JSON forms the other way round.
template <>
struct RecordFields<Block> {
  static constexpr std::string_view name = "Block";
  static constexpr auto fields = std::make_tuple(
      field("id", "id", 1, FieldKind::text_or_empty, &Block::id),
      field("pageId", "page_id", 2, FieldKind::text, &Block::page_id),
      field("subsectionId", "subsection_id", 3, FieldKind::nullable, &Block::subsection_id),
      field("parentId", "parent_id", 4, FieldKind::nullable, &Block::parent_id),
      field("slot", "slot", 5, FieldKind::nullable, &Block::slot),
      field("componentKey", "component_key", 6, FieldKind::text, &Block::component_key),
      field("ref", "ref", 8, FieldKind::omitted_when_absent, &Block::ref),
      field("position", "position", 7, FieldKind::integer, &Block::position),
      field("props", "props", 9, FieldKind::json_text, &Block::props),
      field("progression", "progression", 10, FieldKind::json_text, &Block::progression),
      field("xapiOverride", "xapi_override", 11, FieldKind::nullable, &Block::xapi_override),
      field("animation", "animation", 12, FieldKind::json_text, &Block::animation));
};

// Written only (the library makes its items itself), never read from JSON.
template <>
struct RecordFields<MediaItem> {
  static constexpr std::string_view name = "MediaItem";
  static constexpr auto fields = std::make_tuple(
      field("id", "id", 1, FieldKind::text, &MediaItem::id),
      field("kind", "kind", 2, FieldKind::text, &MediaItem::kind),
      field("filename", "filename", 3, FieldKind::text, &MediaItem::filename),
      field("mimeType", "mime_type", 4, FieldKind::text, &MediaItem::mime_type),
      field("sizeBytes", "size_bytes", 5, FieldKind::integer, &MediaItem::size_bytes),
      field("contentHash", "content_hash", 6, FieldKind::text, &MediaItem::content_hash),
      field("externalUrl", "external_url", 7, FieldKind::omitted_when_absent, &MediaItem::external_url),
      field("folder", "folder", 8, FieldKind::omitted_when_absent, &MediaItem::folder),
      field("createdAt", "created_at", 9, FieldKind::integer, &MediaItem::created_at));
};

static_assert(column_places_are_complete<Project>() && column_places_are_complete<Page>() &&
              column_places_are_complete<Subsection>() && column_places_are_complete<Block>() &&
              column_places_are_complete<MediaItem>());

}  // namespace lumora
