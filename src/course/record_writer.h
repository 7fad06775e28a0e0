#pragma once
// The JSON object of a course record, written from any source of its field values: the
// record itself (write_record, course/records.h) or the columns of a database row
// (db/record_rows.h), which need no record made first. One writer, so both give the same
// bytes.
//
// A source answers, for a field of the table in course/record_fields.h,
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
#include "course/record_fields.h"
#include "util/json_writer.h"

namespace lumora {

template <class Record, class Source>
void write_record_fields(std::string& out, const Source& source) {
  JsonObjectWriter writer(out);
  for_each_field<Record>([&](const auto& field) {
    using Member = typename std::remove_cvref_t<decltype(field)>::member_type;
    if constexpr (std::is_same_v<Member, std::int64_t>) {
      writer.integer(field.key, source.integer(field));
    } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
      if (const std::optional<std::string_view> value = source.optional_text(field)) {
        append_json_string(writer.field(field.key), *value);
      } else if (field.kind != FieldKind::ref) {
        writer.field(field.key) += "null";
      }
    } else if (field.kind == FieldKind::json_text) {
      append_json_text_value(writer.field(field.key), source.text(field));
    } else {
      append_json_string(writer.field(field.key), source.text(field));
    }
  });
}

}  // namespace lumora
