/*
 * Implements the scanner's value steps on top of the tokenizer. Each step skips blanks, reads one
 * token and returns false on anything it cannot decode exactly, leaving the caller to fall back.
 * Strings without escapes are copied straight from the source text, and escaped ones are decoded
 * by parse_json.
 */
#include "course/record_scanner.h"

#include <charconv>

#include "course/compact_json.h"
#include "course/json_text.h"
#include "util/json.h"

namespace lumora {

bool RecordScanner::string(std::string& out) {
  tokens_.skip_blanks();
  JsonStringToken token;
  if (!tokens_.string(token)) return false;
  if (!token.escaped) {
    out.assign(token.raw());
    return true;
  }
  auto decoded = parse_json(token.quoted);
  if (!decoded) return false;
  out = std::move(decoded->get_ref<std::string&>());
  return true;
}

bool RecordScanner::optional_text(std::optional<std::string>& out) {
  tokens_.skip_blanks();
  if (tokens_.peek() == 'n') {
    out.reset();
    return tokens_.literal("null");
  }
  return string(out.emplace());
}

bool RecordScanner::int64(std::int64_t& out) {
  tokens_.skip_blanks();
  JsonNumberToken number;
  if (!tokens_.number(number) || !number.integer) return false;
  const char* end = number.text.data() + number.text.size();
  const auto [stop, error] = std::from_chars(number.text.data(), end, out);
  // from_chars must consume the whole token without overflow, so an integer beyond 64 bits returns
  // false.
  return error == std::errc() && stop == end;
}

bool RecordScanner::json_text(std::string& out) {
  tokens_.skip_blanks();
  if (tokens_.peek() == '"') return string(out);
  const std::size_t start = tokens_.pos();
  if (!tokens_.value(0)) return false;
  const std::string_view raw = tokens_.text().substr(start, tokens_.pos() - start);
  // Text already in compact form is copied as written; any other text is parsed and rewritten, so
  // both paths give the same canonical text.
  if (is_compact_json_text(raw)) {
    out.assign(raw);
    return true;
  }
  auto value = parse_json(raw);
  if (!value) return false;
  out = json_text_from_value(*value);
  return true;
}

}  // namespace lumora
