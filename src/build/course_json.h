#pragma once
// The course records as the compilation service receives them: JSON objects whose members
// come out in ascending key order, JSON-text fields embedded as values (or as strings when
// they hold no JSON), absent optional texts as null, and a field that the record's own JSON
// form leaves out when absent (`ref`) left out here too. Made from the record's field table
// (course/field_table.h), as every other form of a record is.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "course/json_text.h"
#include "course/record_fields.h"
#include "util/json.h"

namespace lumora {

template <class Record>
json compile_request_object(const Record& record) {
  json object = json::object();
  for_each_field<Record>([&](const auto& field) {
    const auto& member = record.*field.member;
    using Member = std::remove_cvref_t<decltype(member)>;
    const std::string key(field.key);
    if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
      if (member) {
        object[key] = *member;
      } else if (field.kind != FieldKind::omitted_when_absent) {
        object[key] = nullptr;
      }
    } else if constexpr (std::is_same_v<Member, std::string>) {
      object[key] = field.kind == FieldKind::json_text ? json_text_to_json(member) : json(member);
    } else {
      static_assert(std::is_same_v<Member, std::int64_t>, "a stored record holds integers and texts only");
      object[key] = member;
    }
  });
  return object;
}

json project_to_json(const Project& project);
json pages_to_json(const std::vector<Page>& pages);
json subsections_to_json(const std::vector<Subsection>& subsections);
json blocks_to_json(const std::vector<Block>& blocks);

}  // namespace lumora
