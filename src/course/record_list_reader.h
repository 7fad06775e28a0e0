#pragma once
// Reads the record lists of a project import (pages, subsections, blocks) straight from the
// JSON text of their array, without building a JSON tree.
//
// The common shape, an array of objects whose fields hold values of the expected kinds, is
// read in one pass (course/record_scanner.h): texts are copied or unescaped, and a JSON-text
// field already in compact canonical form is copied as it is. Anything else (the array form,
// escaped or repeated keys, a missing or mistyped field, numbers that are not plain 64-bit
// integers, ...) is read again element by element through parse_json and the record's JSON
// reader, so every record and every error text is exactly what that reader gives. Both
// readings are made from the record's field table (course/field_table.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "course/record_fields.h"
#include "course/record_reader.h"
#include "course/record_scanner.h"
#include "util/json.h"
#include "util/json_scan.h"
#include "util/result.h"

namespace lumora {

// REQUIRES: `array` is one well-formed JSON array, as every value of a scanned call body is.
// The records in array order, or the reader error of the first element refused.
Result<std::vector<Page>> read_page_list(std::string_view array);
Result<std::vector<Subsection>> read_subsection_list(std::string_view array);
Result<std::vector<Block>> read_block_list(std::string_view array);

namespace list_detail {

template <class Field, class Member>
bool scan_member(RecordScanner& s, const Field& field, Member& member) {
  if constexpr (std::is_same_v<Member, std::int64_t>) {
    return s.int64(member);
  } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
    return s.optional_text(member);
  } else {
    static_assert(std::is_same_v<Member, std::string>, "the list reader reads integers and texts only");
    return field.kind == FieldKind::json_text ? s.json_text(member) : s.string(member);
  }
}

// The value the JSON reader gives a field whose key is absent.
template <class Field, class Member>
void set_absent(const Field& field, Member& member) {
  if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
    member.reset();
  } else if constexpr (std::is_same_v<Member, std::string>) {
    if (field.kind == FieldKind::json_text) {
      member = "{}";
    } else {
      member.clear();
    }
  }
}

template <class Record>
constexpr std::uint32_t required_fields() {
  static_assert(field_count<Record> <= 32, "one bit a field");
  std::uint32_t mask = 0;
  std::uint32_t bit = 1;
  for_each_field<Record>([&](const auto& field) {
    if (is_required(field.kind)) mask |= bit;
    bit <<= 1;
  });
  return mask;
}

// Reads the value of the field whose key is `key` into its member, once per record; an
// unknown key's value is skipped.
template <class Record>
bool scan_field(RecordScanner& s, Record& record, std::string_view key, std::uint32_t& seen) {
  bool known = false;
  bool ok = false;
  std::uint32_t bit = 1;
  for_each_field<Record>([&](const auto& field) {
    if (!known && key == field.key) {
      known = true;
      ok = (seen & bit) == 0 && scan_member(s, field, record.*field.member);
      seen |= bit;
    }
    bit <<= 1;
  });
  return known ? ok : s.tokens().value(1);
}

template <class Record>
void set_absent_fields(Record& record, std::uint32_t seen) {
  std::uint32_t bit = 1;
  for_each_field<Record>([&](const auto& field) {
    if ((seen & bit) == 0) set_absent(field, record.*field.member);
    bit <<= 1;
  });
}

// One record in the object form, each known key once and unescaped, every required one given.
template <class Record>
bool scan_object(RecordScanner& s, Record& record) {
  constexpr std::uint32_t required = required_fields<Record>();
  auto& tokens = s.tokens();
  tokens.skip_blanks();
  if (tokens.peek() != '{') return false;
  std::uint32_t seen = 0;
  const bool scanned = tokens.object(1, [&](const JsonStringToken& key) {
    return !key.escaped && scan_field(s, record, key.raw(), seen);
  });
  if (!scanned || (seen & required) != required) return false;
  set_absent_fields(record, seen);
  return true;
}

template <class Record>
bool scan_list(std::string_view array, std::vector<Record>& records) {
  RecordScanner s(array);
  auto& tokens = s.tokens();
  tokens.skip_blanks();
  if (tokens.peek() != '[') return false;
  const bool scanned = tokens.array(0, [&] {
    Record record;
    if (!scan_object(s, record)) return false;
    records.push_back(std::move(record));
    return true;
  });
  return scanned && tokens.end();
}

// Each element parsed on its own and read by the record's JSON reader.
template <class Record>
Result<std::vector<Record>> read_each_element(std::string_view array) {
  const auto elements = json_array_elements(array);
  std::vector<Record> records;
  records.reserve(elements.size());
  for (const auto element : elements) {
    auto value = parse_json(element);
    if (!value) return fail(std::move(value).error());
    LUMORA_TRY(auto record, read_record_fields<Record>(*value));
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace list_detail

// The list reader of any record whose fields are integers and texts.
template <class Record>
Result<std::vector<Record>> read_record_list(std::string_view array) {
  std::vector<Record> records;
  if (list_detail::scan_list(array, records)) return records;
  return list_detail::read_each_element<Record>(array);
}

}  // namespace lumora
