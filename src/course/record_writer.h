#pragma once
// The JSON object of a stored record, written from any source of its field values: the
// record itself (write_record_members) or the columns of a database row (db/record_rows.h),
// which need no record made first. One writer, so both give the same bytes.
//
// A source answers, for a field of the record's table (course/field_table.h),
//   integer(field)        std::int64_t                       (integer members)
//   optional_text(field)  std::optional<std::string_view>    (optional text members)
//   text(field)           std::string_view                   (the other members)
// and its views must last until the field is written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "course/compact_json.h"
#include "course/field_table.h"
#include "util/json_writer.h"

namespace lumora {

template <class Record, class Source>
void write_record_fields(std::string& out, const Source& source) {
  JsonObjectWriter writer(out);
  for_each_field<Record>([&](const auto& field) {
    using Member = typename std::remove_cvref_t<decltype(field)>::member_type;
    static_assert(std::is_same_v<Member, std::int64_t> || std::is_same_v<Member, std::string> ||
                      std::is_same_v<Member, std::optional<std::string>>,
                  "the record writer writes integers and texts only");
    if constexpr (std::is_same_v<Member, std::int64_t>) {
      writer.integer(field.key, source.integer(field));
    } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
      if (const std::optional<std::string_view> value = source.optional_text(field)) {
        append_json_string(writer.field(field.key), *value);
      } else if (field.kind != FieldKind::omitted_when_absent) {
        writer.field(field.key) += "null";
      }
    } else if (field.kind == FieldKind::json_text) {
      append_json_text_value(writer.field(field.key), source.text(field));
    } else {
      append_json_string(writer.field(field.key), source.text(field));
    }
  });
}

// The record itself as the writer's source of field values.
template <class Record>
struct RecordMemberSource {
  const Record& record;
  template <class Field>
  std::int64_t integer(const Field& field) const {
    return record.*field.member;
  }
  template <class Field>
  std::string_view text(const Field& field) const {
    return record.*field.member;
  }
  template <class Field>
  std::optional<std::string_view> optional_text(const Field& field) const {
    const std::optional<std::string>& value = record.*field.member;
    if (!value) return std::nullopt;
    return std::string_view(*value);
  }
};

template <class Record>
void write_record_members(std::string& out, const Record& record) {
  write_record_fields<Record>(out, RecordMemberSource<Record>{record});
}

}  // namespace lumora
