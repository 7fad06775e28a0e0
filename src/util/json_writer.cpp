/*
 * Appends one JSON object to the caller's string as fields are added. The constructor writes the
 * opening brace and field() writes the comma, the quoted key and the colon. Each typed setter then
 * appends its value after that key, and the destructor writes the closing brace.
 */
#include "util/json_writer.h"

#include "util/json.h"

namespace lumora {

JsonObjectWriter::JsonObjectWriter(std::string& out) : out_(out) { out_ += '{'; }

JsonObjectWriter::~JsonObjectWriter() { out_ += '}'; }

std::string& JsonObjectWriter::field(std::string_view key) {
  // first_ keeps the comma off the first field only, so two fields give {"a":1,"b":2}.
  if (!first_) out_ += ',';
  first_ = false;
  out_ += '"';
  out_ += key;
  out_ += "\":";
  return out_;
}

JsonObjectWriter& JsonObjectWriter::text(std::string_view key, std::string_view value) {
  field(key) += json_quote(value);
  return *this;
}

JsonObjectWriter& JsonObjectWriter::optional_text(std::string_view key, const std::optional<std::string>& value) {
  field(key) += value ? json_quote(*value) : "null";
  return *this;
}

JsonObjectWriter& JsonObjectWriter::omitted_when_absent(std::string_view key, const std::optional<std::string>& value) {
  // When absent nothing is written, not even a comma, so first_ is left as it was for the next
  // field.
  if (value) text(key, *value);
  return *this;
}

JsonObjectWriter& JsonObjectWriter::integer(std::string_view key, std::int64_t value) {
  field(key) += std::to_string(value);
  return *this;
}

JsonObjectWriter& JsonObjectWriter::unsigned_integer(std::string_view key, std::uint64_t value) {
  field(key) += std::to_string(value);
  return *this;
}

JsonObjectWriter& JsonObjectWriter::optional_integer(std::string_view key, std::optional<std::int64_t> value) {
  field(key) += value ? std::to_string(*value) : "null";
  return *this;
}

JsonObjectWriter& JsonObjectWriter::boolean(std::string_view key, bool value) {
  field(key) += value ? "true" : "false";
  return *this;
}

JsonObjectWriter& JsonObjectWriter::optional_boolean(std::string_view key, std::optional<bool> value) {
  field(key) += value ? (*value ? "true" : "false") : "null";
  return *this;
}

}  // namespace lumora
