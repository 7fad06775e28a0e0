#pragma once
// How a record describes its fields once, for every form that is made from the description:
// each field's JSON key, its column (for records kept in a table) and its place in the
// column list of the statements that write whole rows, its kind and its member. A record
// gives its table by specialising RecordFields (course/record_fields.h has the stored ones;
// a request record keeps its table beside its reader).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace lumora {

enum class FieldKind {
  text,                 // required text
  text_or_empty,        // text; absent in the input gives the empty text
  nullable,             // optional text, number or boolean; null or absent gives none, written as null
  omitted_when_absent,  // optional text; left out of the JSON when absent
  integer,              // required integer
  json_text,            // a JSON-text field (course/json_text.h); absent in the input gives "{}"
  list,                 // required list of texts or of records
  list_or_empty,        // list of texts or of records; absent gives none
};

template <class Record, class Member>
struct Field {
  using member_type = Member;
  std::string_view key;
  std::string_view column;  // empty for a record that is never stored
  int column_place;         // 1-based, in the column list of db/record_binds.h; 0 when not stored
  FieldKind kind;
  Member Record::* member;
};

namespace field_detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// Whether a member of type Member can hold a field of `kind`.
template <class Member>
constexpr bool kind_fits(FieldKind kind) {
  switch (kind) {
    case FieldKind::text:
    case FieldKind::text_or_empty:
    case FieldKind::json_text:
      return std::is_same_v<Member, std::string>;
    case FieldKind::nullable:
      return std::is_same_v<Member, std::optional<std::string>> ||
             std::is_same_v<Member, std::optional<std::uint32_t>> || std::is_same_v<Member, std::optional<bool>>;
    case FieldKind::omitted_when_absent:
      return std::is_same_v<Member, std::optional<std::string>>;
    case FieldKind::integer:
      return std::is_same_v<Member, std::int64_t>;
    case FieldKind::list:
    case FieldKind::list_or_empty:
      return is_vector<Member>::value;
  }
  return false;
}

// Called only where a field's kind does not fit its member: not a constant expression, so
// the table that names such a field does not compile.
inline void kind_does_not_fit_member() {}

}  // namespace field_detail

// A field of a stored record.
template <class Record, class Member>
consteval Field<Record, Member> field(std::string_view key, std::string_view column, int column_place,
                                      FieldKind kind, Member Record::* member) {
  if (!field_detail::kind_fits<Member>(kind)) field_detail::kind_does_not_fit_member();
  return {key, column, column_place, kind, member};
}

// A field of a record that only travels as JSON.
template <class Record, class Member>
consteval Field<Record, Member> field(std::string_view key, FieldKind kind, Member Record::* member) {
  return field(key, std::string_view(), 0, kind, member);
}

// Specialised for each record: `name` (the reader's error texts) and `fields`, a tuple of
// Field in JSON order.
template <class Record>
struct RecordFields;

template <class Record>
constexpr std::size_t field_count = std::tuple_size_v<decltype(RecordFields<Record>::fields)>;

// Calls `visit(field)` for each field of Record, in JSON order.
template <class Record, class Visit>
constexpr void for_each_field(Visit&& visit) {
  std::apply([&](const auto&... fields) { (visit(fields), ...); }, RecordFields<Record>::fields);
}

// The field of Record at `index` in JSON order.
template <class Record, std::size_t index>
constexpr const auto& field_at() {
  return std::get<index>(RecordFields<Record>::fields);
}

// A field that the JSON reader refuses to go without.
constexpr bool is_required(FieldKind kind) {
  return kind == FieldKind::text || kind == FieldKind::integer || kind == FieldKind::list;
}

// The column places of a stored record are 1 to its field count, each once: the binder
// fills every "?" of a whole-row statement and the row writer keeps one column index per place.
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

}  // namespace lumora
