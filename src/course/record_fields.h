#pragma once
// The one description of each course record: its fields in JSON order, each with its JSON
// key, its column, its place in the column list of the statements that write whole rows,
// its kind and its member. The JSON reader and writer (course/records.cpp), the row reader
// (db/record_rows.cpp) and the binder (db/record_binds.cpp) are all made from it, so a new
// field is one line here (with the schema and its migration).

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>

#include "course/records.h"

namespace lumora {

enum class FieldKind {
  text,           // required text
  text_or_empty,  // text; absent in the input gives the empty text
  nullable_text,  // optional text; written as null when absent
  ref,            // optional text; left out of the JSON when absent
  integer,        // required integer
  json_text,      // a JSON-text field (course/json_text.h); absent in the input gives "{}"
};

template <class Record, class Member>
struct Field {
  using member_type = Member;
  std::string_view key;
  std::string_view column;
  int column_place;  // 1-based, in the column list of db/record_binds.h
  FieldKind kind;
  Member Record::* member;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view key, std::string_view column, int column_place,
                                      FieldKind kind, Member Record::* member) {
  return {key, column, column_place, kind, member};
}

// Specialised below for each record: `name` (the reader's error texts) and `fields`.
template <class Record>
struct RecordFields;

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
      field("ref", "ref", 5, FieldKind::ref, &Page::ref),
      field("coverImage", "cover_image", 6, FieldKind::nullable_text, &Page::cover_image),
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
      field("ref", "ref", 5, FieldKind::ref, &Subsection::ref),
      field("settings", "settings", 6, FieldKind::json_text, &Subsection::settings));
};

// The columns put position before ref; the JSON forms the other way round.
template <>
struct RecordFields<Block> {
  static constexpr std::string_view name = "Block";
  static constexpr auto fields = std::make_tuple(
      field("id", "id", 1, FieldKind::text_or_empty, &Block::id),
      field("pageId", "page_id", 2, FieldKind::text, &Block::page_id),
      field("subsectionId", "subsection_id", 3, FieldKind::nullable_text, &Block::subsection_id),
      field("parentId", "parent_id", 4, FieldKind::nullable_text, &Block::parent_id),
      field("slot", "slot", 5, FieldKind::nullable_text, &Block::slot),
      field("componentKey", "component_key", 6, FieldKind::text, &Block::component_key),
      field("ref", "ref", 8, FieldKind::ref, &Block::ref),
      field("position", "position", 7, FieldKind::integer, &Block::position),
      field("props", "props", 9, FieldKind::json_text, &Block::props),
      field("progression", "progression", 10, FieldKind::json_text, &Block::progression),
      field("xapiOverride", "xapi_override", 11, FieldKind::nullable_text, &Block::xapi_override),
      field("animation", "animation", 12, FieldKind::json_text, &Block::animation));
};

template <class Record>
constexpr std::size_t field_count = std::tuple_size_v<decltype(RecordFields<Record>::fields)>;

// Calls `visit(field)` for each field of Record, in JSON order.
template <class Record, class Visit>
constexpr void for_each_field(Visit&& visit) {
  std::apply([&](const auto&... fields) { (visit(fields), ...); }, RecordFields<Record>::fields);
}

// The column places of a record are 1 to its field count, each once: the binder fills every
// "?" of a whole-row statement and the row writer keeps one column index per place.
template <class Record>
constexpr bool column_places_are_complete() {
  std::array<bool, field_count<Record>> seen{};
  bool complete = true;
  for_each_field<Record>([&](const auto& field) {
    const auto place = static_cast<std::size_t>(field.column_place);
    if (place < 1 || place > seen.size() || seen[place - 1]) {
      complete = false;
    } else {
      seen[place - 1] = true;
    }
  });
  return complete;
}
static_assert(column_places_are_complete<Project>() && column_places_are_complete<Page>() &&
              column_places_are_complete<Subsection>() && column_places_are_complete<Block>());

}  // namespace lumora
