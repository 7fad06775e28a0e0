#include "util/json.h"

#include <algorithm>

#include <fmt/format.h>

namespace lumora {

namespace {

struct NestingTooDeep {};

std::string strip_exception_prefix(std::string_view what) {
  // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
  if (!what.empty() && what.front() == '[') {
    if (const auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
}

// The deepest nesting of arrays and objects outside strings. Exact for valid JSON and for
// every valid prefix of a text, which is all the depth limit below relies on.
int deepest_nesting(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// An output that only counts what the serializer writes.
class CountingOutput final : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  void write_character(char) override { ++count_; }
  void write_characters(const char*, std::size_t length) override { count_ += length; }
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

void dump_to(nlohmann::detail::output_adapter_t<char> output, const json& value) {
  nlohmann::detail::serializer<json> writer(std::move(output), ' ', json::error_handler_t::replace);
  writer.dump(value, false, false, 0);
}

}  // namespace

Result<json> parse_json(std::string_view text) {
  // The library would skip a leading byte order mark, but a mark is not JSON whitespace.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("syntax error: a byte order mark is not JSON");
  // The library's lexer takes a NUL byte for the end of the input and would accept a value
  // followed by anything; JSON allows no raw NUL anywhere, so the whole text is refused.
  if (text.find('\0') != std::string_view::npos) return fail("syntax error: a NUL byte is not JSON");
  // Most texts are far from the limit: they take the plain parser, twice as fast as the
  // one with a callback, and give the same value or error (the callback never fires).
  if (deepest_nesting(text) < kMaxJsonDepth) {
    try {
      return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
      return fail(strip_exception_prefix(e.what()));
    }
  }
  const json::parser_callback_t limit = [](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth)
      throw NestingTooDeep{};
    return true;
  };
  try {
    return json::parse(text.begin(), text.end(), limit);
  } catch (const NestingTooDeep&) {
    return fail(fmt::format("recursion limit exceeded: more than {} nested arrays or objects", kMaxJsonDepth));
  } catch (const json::exception& e) {
    return fail(strip_exception_prefix(e.what()));
  }
}

std::string dump_json(const json& value) {
  std::string out;
  append_json(out, value);
  return out;
}

void append_json(std::string& out, const json& value) { dump_to(nlohmann::detail::output_adapter<char>(out), value); }

std::size_t json_text_size(const json& value) {
  auto counter = std::make_shared<CountingOutput>();
  dump_to(counter, value);
  return counter->count();
}

std::string json_quote(std::string_view text) { return dump_json(json(std::string(text))); }

std::string describe_unexpected(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case json::value_t::number_float: {
      std::string text = dump_json(value);
      if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
      return fmt::format("floating point `{}`", text);
    }
    case json::value_t::string:
      return fmt::format("string {}", dump_json(value));
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const json& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_unexpected(found), expected);
}

std::string invalid_value(const json& found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe_unexpected(found), expected);
}

}  // namespace lumora
