/*
 * Implements CallArgs. The constructor scans a JSON body once; a raw body is not scanned. Each
 * typed accessor gets the member's text through member or value_text and parses it with parse_json
 * only when asked. It then checks the kind and wraps any refusal with argument_error, so every
 * error names both the key and the command. Byte arrays come already decoded from the scan; when
 * the scan did not decode one, the value is parsed only to explain why.
 */
#include "commands/call_args.h"

#include <limits>

#include <fmt/format.h>

namespace lumora {

namespace {

constexpr std::string_view kExpectString = "a string";
constexpr std::string_view kExpectSequence = "a sequence";

// Why a value that the scan did not decode as bytes is not a byte array. Only refused
// arguments come here, so this may parse the value whole.
std::string byte_array_reason(std::string_view text) {
  // A parse failure's own message becomes the reason. Otherwise the reason names a non-array, an
  // element outside 0..255, or a non-integer element; for example, [1, 300] answers the u8 value
  // error for 300.
  auto value = parse_json(text);
  if (!value) return value.error();
  if (!value->is_array()) return invalid_type(*value, kExpectSequence);
  for (const auto& element : *value) {
    if (element.is_number_unsigned()) {
      if (element.get<std::uint64_t>() > 255) return invalid_value(element, "u8");
    } else if (element.is_number_integer()) {
      const auto n = element.get<std::int64_t>();
      if (n < 0 || n > 255) return invalid_value(element, "u8");
    } else {
      return invalid_type(element, "u8");
    }
  }
  // Reached when every element is an integer in 0..255 and the scan still refused the value.
  return "invalid byte array";
}

}  // namespace

CallArgs::CallArgs(std::string_view command, const CallBody& body)
    : command_(command), raw_(body.is_raw), scanned_(body.is_raw ? ScannedObject{} : scan_json_object(body.data)) {}

std::string CallArgs::argument_error(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason);
}

std::optional<JsonMember> CallArgs::find(std::string_view key) const {
  // A body that failed to scan, or that is not a JSON object, finds nothing.
  if (!scanned_ || !scanned_->is_object()) return std::nullopt;
  return scanned_->find(key);
}

Result<JsonMember> CallArgs::member(std::string_view key) const {
  // The checks run in this order: a bytes payload, then the body's scan error, then the missing
  // key. Each error therefore reports the earliest cause.
  if (raw_)
    return fail(argument_error(
        key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key)));
  if (!scanned_) return fail(argument_error(key, scanned_.error()));
  if (auto found = find(key)) return *found;
  return fail(argument_error(key, fmt::format("command {} missing required key {}", command_, key)));
}

Result<std::string_view> CallArgs::value_text(std::string_view key) const {
  LUMORA_TRY(const JsonMember found, member(key));
  return found.value_text;
}

Result<json> CallArgs::value_of(std::string_view key) const {
  LUMORA_TRY(const std::string_view text, value_text(key));
  auto value = parse_json(text);
  if (!value) return fail(argument_error(key, value.error()));
  return value;
}

Result<std::string> CallArgs::text(std::string_view key) const {
  LUMORA_TRY(const json value, value_of(key));
  if (!value.is_string()) return fail(argument_error(key, invalid_type(value, kExpectString)));
  return value.get<std::string>();
}

Result<std::optional<std::string>> CallArgs::optional_text(std::string_view key) const {
  // An absent key is none only on a scanned JSON body; a raw or unscannable body falls through, so
  // value_of reports that error instead. A key that is present with a null value is also none.
  if (!raw_ && scanned_ && !find(key)) return std::optional<std::string>();
  LUMORA_TRY(const json value, value_of(key));
  if (value.is_null()) return std::optional<std::string>();
  if (!value.is_string()) return fail(argument_error(key, invalid_type(value, kExpectString)));
  return std::optional<std::string>(value.get<std::string>());
}

Result<std::vector<std::string>> CallArgs::text_list(std::string_view key) const {
  LUMORA_TRY(const json value, value_of(key));
  if (!value.is_array()) return fail(argument_error(key, invalid_type(value, kExpectSequence)));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    if (!element.is_string()) return fail(argument_error(key, invalid_type(element, kExpectString)));
    out.push_back(element.get<std::string>());
  }
  return out;
}

Result<std::span<const std::uint8_t>> CallArgs::bytes(std::string_view key) const {
  LUMORA_TRY(const JsonMember found, member(key));
  if (found.bytes) return *found.bytes;
  return fail(argument_error(key, byte_array_reason(found.value_text)));
}

Result<std::int64_t> CallArgs::integer(std::string_view key) const {
  LUMORA_TRY(const json value, value_of(key));
  // Signed integers pass as they are. Unsigned ones fit only up to the int64 maximum, so
  // 9223372036854775808 is refused as an invalid i64 value. Floats and every other kind are an
  // invalid type.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(value.get<std::uint64_t>());
    return fail(argument_error(key, invalid_value(value, "i64")));
  }
  return fail(argument_error(key, invalid_type(value, "i64")));
}

Result<json> CallArgs::any(std::string_view key) const { return value_of(key); }

}  // namespace lumora
