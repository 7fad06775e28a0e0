#pragma once
// Writing JSON objects whose keys stand in a fixed order: records and the other answers
// written in declaration order. nlohmann::json sorts keys, so these are written as text,
// straight into the caller's string.
//
// Keys are the program's own fixed ASCII names and are written as they are; text values
// are escaped as json_quote escapes them. The text is compact, without any white space.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Writes one object, `{"key":value,...}`, into `out`: "{" when made, "}" when destroyed,
// and each field with the comma before it. A value written through field() must be
// complete before the next field is added or the writer is destroyed.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out);
  ~JsonObjectWriter();
  JsonObjectWriter(const JsonObjectWriter&) = delete;
  JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

  JsonObjectWriter& text(std::string_view key, std::string_view value);
  // null when absent.
  JsonObjectWriter& optional_text(std::string_view key, const std::optional<std::string>& value);
  // The field is left out when the value is absent.
  JsonObjectWriter& omitted_when_absent(std::string_view key, const std::optional<std::string>& value);
  JsonObjectWriter& integer(std::string_view key, std::int64_t value);
  JsonObjectWriter& unsigned_integer(std::string_view key, std::uint64_t value);
  // null when absent.
  JsonObjectWriter& optional_integer(std::string_view key, std::optional<std::int64_t> value);
  JsonObjectWriter& boolean(std::string_view key, bool value);
  // null when absent.
  JsonObjectWriter& optional_boolean(std::string_view key, std::optional<bool> value);
  // Writes the key; the caller appends the value's JSON text to the string returned, which
  // is the writer's output.
  std::string& field(std::string_view key);

 private:
  std::string& out_;
  bool first_ = true;
};

// One record as JSON text, through the write_record(std::string&, const Record&) of its
// own namespace.
template <class Record>
std::string record_json(const Record& record) {
  std::string out;
  write_record(out, record);
  return out;
}

// A JSON array of records, "[]" for none.
template <class Record>
std::string records_json(const std::vector<Record>& records) {
  std::string out = "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i != 0) out += ',';
    write_record(out, records[i]);
  }
  out += ']';
  return out;
}

}  // namespace lumora
