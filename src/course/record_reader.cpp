/*
 * Implements the field-by-field JSON record reader. Each typed reader calls next, which advances a
 * shared place counter and finds the field by key in an object or by position in an array. The
 * reader then checks the value's JSON type and stores it in the caller's member. Failures never
 * throw: only the first type error is kept, and it stops every later read, while a missing field
 * is only remembered, so reading goes on. finish must be called last, since it adds the
 * too-long-array check and reports a type error ahead of a missing field.
 */
#include "course/record_reader.h"

#include <limits>

#include <fmt/format.h>

#include "course/json_text.h"

namespace lumora {

// Anything but an object or array fails here, and stopped_ makes every later next return nullptr,
// so no member is touched.
RecordReader::RecordReader(const json& value, std::string_view struct_name, std::size_t field_count)
    : value_(value), struct_name_(struct_name), field_count_(field_count) {
  if (!value_.is_object() && !value_.is_array()) {
    type_error_ = invalid_type(value_, fmt::format("struct {}", struct_name_));
    stopped_ = true;
  }
}

void RecordReader::type_error(std::string text) {
  // Only the first text is kept, for example the first nested failure passed up from record_list,
  // but stopped_ is set on every call.
  if (!type_error_) type_error_ = std::move(text);
  stopped_ = true;
}

const json* RecordReader::next(std::string_view key, bool required) {
  // The place advances on every call, even when stopped or in object form, so in array form the
  // Nth field always reads element N; the third call reads value_[2].
  const std::size_t place = place_++;
  if (stopped_) return nullptr;
  if (value_.is_array()) {
    if (place < value_.size()) return &value_[place];
    // Past the end of an array an optional field just stays absent, but a required one stops the
    // reader: a 3-element array read as a 5-field struct fails at place 3 with "invalid length 3".
    if (required) {
      type_error(fmt::format("invalid length {}, expected struct {} with {} elements", place, struct_name_,
                             field_count_));
    }
    return nullptr;
  }
  const auto found = value_.find(key);
  if (found != value_.end()) return &*found;
  // In object form a missing required field does not stop reading, and only the first missing key
  // is kept.
  if (required && !missing_error_) missing_error_ = fmt::format("missing field `{}`", key);
  return nullptr;
}

void RecordReader::text(std::string_view key, std::string& out) {
  const json* value = next(key, true);
  if (value == nullptr) return;
  if (!value->is_string()) return type_error(invalid_type(*value, "a string"));
  out = value->get<std::string>();
}

void RecordReader::optional_text(std::string_view key, std::optional<std::string>& out) {
  const json* value = next(key, false);
  // The optional is reset first, so absent, null and wrong-type values all leave it empty.
  out.reset();
  if (value == nullptr || value->is_null()) return;
  if (!value->is_string()) return type_error(invalid_type(*value, "a string"));
  out = value->get<std::string>();
}

void RecordReader::text_or(std::string_view key, std::string& out, std::string_view absent_value) {
  const json* value = next(key, false);
  // This field is never required, so absent, including past the end of an array, gives
  // absent_value; unlike optional_text, a JSON null here is a type error.
  if (value == nullptr) {
    out = absent_value;
    return;
  }
  if (!value->is_string()) return type_error(invalid_type(*value, "a string"));
  out = value->get<std::string>();
}

namespace {

// An i64 from a JSON number: integers within range; above it "invalid value"; floats and
// everything else "invalid type".
Result<std::int64_t> to_int64(const json& value) {
  // Unsigned values are checked before the general integer test, which they also pass; 2^63
  // exceeds the i64 maximum 9223372036854775807 and fails as an invalid value rather than
  // wrapping.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(value.get<std::uint64_t>());
    return fail(invalid_value(value, "i64"));
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return fail(invalid_type(value, "i64"));
}

}  // namespace

void RecordReader::int64(std::string_view key, std::int64_t& out) {
  const json* value = next(key, true);
  if (value == nullptr) return;
  auto number = to_int64(*value);
  // A range or type failure from to_int64 becomes the reader's type error and stops reading,
  // leaving `out` unchanged.
  if (!number) return type_error(std::move(number).error());
  out = *number;
}

void RecordReader::optional_uint32(std::string_view key, std::optional<std::uint32_t>& out) {
  const json* value = next(key, false);
  out.reset();
  if (value == nullptr || value->is_null()) return;
  // Only unsigned values up to 4294967295 are stored; a negative or larger integer is an invalid
  // value, and a float, string or boolean is an invalid type.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
    out = static_cast<std::uint32_t>(value->get<std::uint64_t>());
    return;
  }
  if (value->is_number_integer()) return type_error(invalid_value(*value, "u32"));
  type_error(invalid_type(*value, "u32"));
}

void RecordReader::optional_boolean(std::string_view key, std::optional<bool>& out) {
  const json* value = next(key, false);
  out.reset();
  if (value == nullptr || value->is_null()) return;
  if (!value->is_boolean()) return type_error(invalid_type(*value, "a boolean"));
  out = value->get<bool>();
}

void RecordReader::json_text(std::string_view key, std::string& out) {
  const json* value = next(key, false);
  // This field is never required: absent gives the empty object text, and any present value, null
  // included, goes through the JSON-text rule without a type check.
  out = value == nullptr ? empty_json_object() : json_text_from_value(*value);
}

void RecordReader::text_list(std::string_view key, std::vector<std::string>& out, bool required) {
  const json* value = next(key, required);
  // The list is cleared first, so an absent list is empty; on a non-string element the strings
  // read before it stay in `out`.
  out.clear();
  if (value == nullptr) return;
  if (!value->is_array()) return type_error(invalid_type(*value, "a sequence"));
  for (const auto& element : *value) {
    if (!element.is_string()) return type_error(invalid_type(element, "a string"));
    out.push_back(element.get<std::string>());
  }
}

Status RecordReader::finish() {
  // This check runs only after every field has taken its place, and only if nothing stopped
  // earlier: a 6-element array for a 5-field struct fails with "invalid length 6".
  if (!stopped_ && value_.is_array() && value_.size() > field_count_)
    type_error(fmt::format("invalid length {}, expected fewer elements in array", value_.size()));
  if (type_error_) return fail(*type_error_);
  if (missing_error_) return fail(*missing_error_);
  return {};
}

}  // namespace lumora
