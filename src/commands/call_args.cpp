#include "commands/call_args.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace lumora {

namespace {

constexpr std::string_view kExpectString = "a string";
constexpr std::string_view kExpectSequence = "a sequence";

// The reason for a value that is not a byte array, found on the slow path.
std::string byte_array_reason(std::string_view text) {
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
  return "invalid byte array";
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Result<std::vector<std::uint8_t>> decode_byte_array(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const auto skip_ws = [&] {
    while (p < end && is_space(*p)) ++p;
  };
  skip_ws();
  if (p == end || *p != '[') return fail(byte_array_reason(text));
  ++p;
  std::vector<std::uint8_t> out;
  // One element per comma at most: reserve once, so the buffer is never copied.
  out.reserve(static_cast<std::size_t>(std::count(p, end, ',')) + 1);
  skip_ws();
  if (p < end && *p == ']') {
    ++p;
  } else {
    while (true) {
      skip_ws();
      const char* const start = p;
      unsigned value = 0;
      while (p < end && *p >= '0' && *p <= '9' && p - start < 4) {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        ++p;
      }
      const auto digits = p - start;
      if (digits == 0 || digits > 3 || (digits > 1 && *start == '0') || value > 255) return fail(byte_array_reason(text));
      out.push_back(static_cast<std::uint8_t>(value));
      if (p < end && *p == ',') {  // the common case: no blanks between elements
        ++p;
        continue;
      }
      skip_ws();
      if (p < end && *p == ',') {
        ++p;
        continue;
      }
      if (p < end && *p == ']') {
        ++p;
        break;
      }
      return fail(byte_array_reason(text));
    }
  }
  skip_ws();
  if (p != end) return fail(byte_array_reason(text));
  return out;
}

CallArgs::CallArgs(std::string_view command, const CallBody& body)
    : command_(command), raw_(body.is_raw), scanned_(body.is_raw ? ScannedObject{} : scan_json_object(body.data)) {}

std::string CallArgs::argument_error(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason);
}

std::optional<std::string_view> CallArgs::find(std::string_view key) const {
  if (!scanned_ || !scanned_->is_object) return std::nullopt;
  // A repeated key: the last one counts, as for a parsed object.
  const auto& members = scanned_->members;
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->key == key) return it->value_text;
  }
  return std::nullopt;
}

Result<std::string_view> CallArgs::value_text(std::string_view key) const {
  if (raw_)
    return fail(argument_error(
        key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key)));
  if (!scanned_) return fail(argument_error(key, scanned_.error()));
  if (auto found = find(key)) return *found;
  return fail(argument_error(key, fmt::format("command {} missing required key {}", command_, key)));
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

Result<std::vector<std::uint8_t>> CallArgs::bytes(std::string_view key) const {
  LUMORA_TRY(const std::string_view text, value_text(key));
  auto decoded = decode_byte_array(text);
  if (!decoded) return fail(argument_error(key, decoded.error()));
  return decoded;
}

Result<std::int64_t> CallArgs::integer(std::string_view key) const {
  LUMORA_TRY(const json value, value_of(key));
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
