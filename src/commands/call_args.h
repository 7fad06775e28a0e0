#pragma once
// The arguments of one command call, taken by key with the argument kinds of the command
// table. Each accessor answers the value or the full argument error text:
//   "invalid args `{key}` for command `{command}`: {reason}"
//
// The call's body is scanned once; each argument's value is parsed only when taken, and
// a `bytes` argument is decoded by that same scan straight into the scan's buffer, without
// a JSON tree (util/json_scan.h). What the scan keeps is bounded by the body, however many
// members it has.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"
#include "util/json_scan.h"
#include "util/result.h"

namespace lumora {

// A call's body: JSON text, or raw bytes (which no command of this program accepts).
struct CallBody {
  bool is_raw = false;
  std::string data;

  static CallBody json(std::string text) { return {false, std::move(text)}; }
  static CallBody raw(std::string bytes) { return {true, std::move(bytes)}; }
};

class CallArgs {
 public:
  // The arguments are views into `body`, which must outlive them: a temporary body is refused.
  CallArgs(std::string_view command, const CallBody& body);
  CallArgs(std::string_view command, CallBody&& body) = delete;

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::vector<std::string>> text_list(std::string_view key) const;
  // The bytes stay owned by this object.
  Result<std::span<const std::uint8_t>> bytes(std::string_view key) const;
  Result<std::int64_t> integer(std::string_view key) const;
  Result<json> any(std::string_view key) const;  // null when the value is null

  // A record, read by `reader` from the parsed value; the reader's error is wrapped.
  template <class Record>
  Result<Record> record(std::string_view key, Result<Record> (*reader)(const json&)) const {
    LUMORA_TRY(const json value, value_of(key));
    auto record = reader(value);
    if (!record) return fail(argument_error(key, record.error()));
    return record;
  }

  // A JSON array of records, read from the array's text by `list_reader` (which answers the
  // records or the first refusal's text); the refusal is wrapped as the argument's error.
  template <class Record>
  Result<std::vector<Record>> record_list(std::string_view key,
                                          Result<std::vector<Record>> (*list_reader)(std::string_view)) const {
    LUMORA_TRY(const std::string_view text, value_text(key));
    if (!text.starts_with('[')) {
      LUMORA_TRY(const json value, value_of(key));
      return fail(argument_error(key, invalid_type(value, "a sequence")));
    }
    auto records = list_reader(text);
    if (!records) return fail(argument_error(key, records.error()));
    return records;
  }

  std::string argument_error(std::string_view key, std::string_view reason) const;

 private:
  // The member, or the missing-key / bytes-payload / unparsable-body error.
  Result<JsonMember> member(std::string_view key) const;
  Result<std::string_view> value_text(std::string_view key) const;
  std::optional<JsonMember> find(std::string_view key) const;
  Result<json> value_of(std::string_view key) const;

  std::string command_;
  bool raw_ = false;
  Result<ScannedObject> scanned_;
};

}  // namespace lumora
