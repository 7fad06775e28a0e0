#pragma once
// Reads a record from a JSON value, field by field in declaration order. One reader
// serves every record type of the program, and read_record_fields drives it from the
// record's field table (course/field_table.h).
//
// Two input forms are accepted:
// - object form: fields by their exact keys; unknown keys are ignored; a field without
//   its key takes its absent value, or fails with "missing field `key`";
// - array form: the fields' values in declaration order; when the array ends, remaining
//   fields take their absent values, and the first required one fails with
//   "invalid length {place}, expected struct {Name} with {count} elements"; a longer
//   array fails with "invalid length {size}, expected fewer elements in array".
// Any other value fails with "invalid type: …, expected struct {Name}". The first failure
// ends the reading (in the object form a type error is reported before a missing field).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "course/field_table.h"
#include "util/json.h"
#include "util/result.h"

namespace lumora {

class RecordReader {
 public:
  RecordReader(const json& value, std::string_view struct_name, std::size_t field_count);

  void text(std::string_view key, std::string& out);
  void optional_text(std::string_view key, std::optional<std::string>& out);
  // Absent gives `absent_value`; only required when no absent value is given.
  void text_or(std::string_view key, std::string& out, std::string_view absent_value);
  void int64(std::string_view key, std::int64_t& out);
  // An unsigned 32-bit integer; null or absent gives nothing.
  void optional_uint32(std::string_view key, std::optional<std::uint32_t>& out);
  void optional_boolean(std::string_view key, std::optional<bool>& out);
  // A JSON-text field: any value, stored by the JSON-text rule; absent gives "{}".
  void json_text(std::string_view key, std::string& out);
  void text_list(std::string_view key, std::vector<std::string>& out, bool required);

  // A nested list of records, each read by `reader`.
  template <class Record>
  void record_list(std::string_view key, std::vector<Record>& out, Result<Record> (*reader)(const json&),
                   bool required) {
    const json* value = next(key, required);
    if (value == nullptr) return;
    if (!value->is_array()) return type_error(invalid_type(*value, "a sequence"));
    for (const auto& element : *value) {
      auto record = reader(element);
      if (!record) return type_error(std::move(record).error());
      out.push_back(std::move(*record));
    }
  }

  // The first error, or success.
  Status finish();

 private:
  // The field's value, or nullptr when absent (recording a missing-field error when required).
  const json* next(std::string_view key, bool required);
  void type_error(std::string text);

  const json& value_;
  std::string struct_name_;
  std::size_t field_count_;
  std::size_t place_ = 0;
  bool stopped_ = false;
  std::optional<std::string> type_error_;
  std::optional<std::string> missing_error_;
};

// Reads a record by its field table: RecordFields<Record>::name in the error texts, and
// each field by its member type and kind.
template <class Record>
Result<Record> read_record_fields(const json& value) {
  Record record;
  RecordReader reader(value, RecordFields<Record>::name, field_count<Record>);
  for_each_field<Record>([&](const auto& field) {
    auto& member = record.*field.member;
    using Member = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, std::int64_t>) {
      reader.int64(field.key, member);
    } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
      reader.optional_text(field.key, member);
    } else if constexpr (std::is_same_v<Member, std::optional<std::uint32_t>>) {
      reader.optional_uint32(field.key, member);
    } else if constexpr (std::is_same_v<Member, std::optional<bool>>) {
      reader.optional_boolean(field.key, member);
    } else if constexpr (std::is_same_v<Member, std::vector<std::string>>) {
      reader.text_list(field.key, member, is_required(field.kind));
    } else if constexpr (field_detail::is_vector<Member>::value) {
      reader.record_list(field.key, member, &read_record_fields<typename Member::value_type>,
                         is_required(field.kind));
    } else if (field.kind == FieldKind::json_text) {
      reader.json_text(field.key, member);
    } else if (field.kind == FieldKind::text_or_empty) {
      reader.text_or(field.key, member, "");
    } else {
      reader.text(field.key, member);
    }
  });
  LUMORA_CHECK(reader.finish());
  return record;
}

}  // namespace lumora
