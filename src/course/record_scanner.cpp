#include "course/record_scanner.h"

#include <charconv>

#include "course/compact_json.h"
#include "course/json_text.h"
#include "util/json.h"
#include "util/utf8.h"

namespace lumora {

namespace {

// Deeper values inside a record are left to the full reader.
constexpr int kFastDepth = 64;
// A longer number might overflow a double, which the library refuses: left to the full reader.
constexpr std::size_t kLongestPlainNumber = 300;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool RecordScanner::string_literal(std::string_view& literal, bool& escaped) {
  skip_blanks();
  if (peek() != '"') return false;
  const std::size_t start = pos_++;
  escaped = false;
  bool ascii = true;
  while (true) {
    if (pos_ >= text_.size()) return false;
    const auto byte = static_cast<unsigned char>(text_[pos_]);
    if (byte == '"') break;
    if (byte < 0x20) return false;
    if (byte == '\\') {
      escaped = true;
      pos_ += 2;
      continue;
    }
    ascii &= byte < 0x80;
    ++pos_;
  }
  ++pos_;
  literal = text_.substr(start, pos_ - start);
  return escaped || ascii || is_valid_utf8(literal.substr(1, literal.size() - 2));
}

bool RecordScanner::string(std::string& out) {
  std::string_view literal;
  bool escaped = false;
  if (!string_literal(literal, escaped)) return false;
  if (!escaped) {
    out.assign(literal.substr(1, literal.size() - 2));
    return true;
  }
  auto decoded = parse_json(literal);
  if (!decoded || !decoded->is_string()) return false;
  out = std::move(decoded->get_ref<std::string&>());
  return true;
}

bool RecordScanner::optional_text(std::optional<std::string>& out) {
  skip_blanks();
  if (peek() == 'n') {
    out.reset();
    return literal("null");
  }
  return string(out.emplace());
}

bool RecordScanner::int64(std::int64_t& out) {
  skip_blanks();
  const std::size_t start = pos_;
  if (peek() == '-') ++pos_;
  const std::size_t digits = pos_;
  while (is_digit(peek())) ++pos_;
  if (pos_ == digits || (pos_ - digits > 1 && text_[digits] == '0')) return false;
  const char next = peek();
  if (next == '.' || next == 'e' || next == 'E') return false;
  const char* end = text_.data() + pos_;
  const auto [stop, error] = std::from_chars(text_.data() + start, end, out);
  return error == std::errc() && stop == end;
}

bool RecordScanner::json_text(std::string& out) {
  skip_blanks();
  if (peek() == '"') return string(out);
  const std::size_t start = pos_;
  if (!skip_value(0)) return false;
  const std::string_view raw = text_.substr(start, pos_ - start);
  if (is_compact_json_text(raw)) {
    out.assign(raw);
    return true;
  }
  auto value = parse_json(raw);
  if (!value) return false;
  out = json_text_from_value(*value);
  return true;
}

bool RecordScanner::skip_value(int depth) {
  skip_blanks();
  switch (peek()) {
    case '"':
      return skip_string();
    case 't':
      return literal("true");
    case 'f':
      return literal("false");
    case 'n':
      return literal("null");
    case '{':
    case '[':
      return skip_container(depth + 1);
    default:
      return skip_number();
  }
}

bool RecordScanner::literal(std::string_view word) {
  if (text_.substr(pos_, word.size()) != word) return false;
  pos_ += word.size();
  return true;
}

bool RecordScanner::skip_string() {
  std::string_view literal;
  bool escaped = false;
  if (!string_literal(literal, escaped)) return false;
  return !escaped || parse_json(literal).has_value();
}

// A number without exponent and of modest length, which the library always accepts.
bool RecordScanner::skip_number() {
  const std::size_t start = pos_;
  if (peek() == '-') ++pos_;
  const std::size_t digits = pos_;
  while (is_digit(peek())) ++pos_;
  if (pos_ == digits || (pos_ - digits > 1 && text_[digits] == '0')) return false;
  if (peek() == '.') {
    ++pos_;
    const std::size_t fraction = pos_;
    while (is_digit(peek())) ++pos_;
    if (pos_ == fraction) return false;
  }
  if (peek() == 'e' || peek() == 'E') return false;
  return pos_ - start <= kLongestPlainNumber;
}

bool RecordScanner::skip_container(int depth) {
  if (depth > kFastDepth) return false;
  const char close = peek() == '{' ? '}' : ']';
  ++pos_;
  skip_blanks();
  if (peek() == close) {
    ++pos_;
    return true;
  }
  while (true) {
    if (close == '}' && !(skip_string() && consume(':'))) return false;
    if (!skip_value(depth)) return false;
    skip_blanks();
    if (peek() == ',') {
      ++pos_;
      continue;
    }
    if (peek() != close) return false;
    ++pos_;
    return true;
  }
}

}  // namespace lumora
