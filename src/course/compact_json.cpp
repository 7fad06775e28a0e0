#include "course/compact_json.h"

#include <vector>

#include "course/json_text.h"
#include "util/json.h"
#include "util/plain_ascii.h"
#include "util/utf8.h"

namespace lumora {

namespace {

// Deeper texts are left to the full rule, which also knows the nesting limit.
constexpr int kFastDepth = 64;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A string whose JSON literal is the quoted text itself: valid UTF-8, no quote, backslash
// or control character.
bool needs_no_escape(std::string_view text) {
  const std::size_t plain = end_of_plain_ascii(text);
  if (plain == text.size()) return true;
  bool ascii = true;
  for (const char c : text.substr(plain)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '"' || c == '\\') return false;
    ascii &= byte < 0x80;
  }
  return ascii || is_valid_utf8(text);
}

class CompactCheck {
 public:
  explicit CompactCheck(std::string_view text) : text_(text) {}

  bool run() { return value(0) && pos_ == text_.size(); }

 private:
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  bool value(int depth) {
    switch (peek()) {
      case '{':
        return object(depth + 1);
      case '[':
        return array(depth + 1);
      case '"': {
        std::string_view ignored;
        return string(ignored);
      }
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return integer();
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // An integer as the writer prints it: no leading zero, no "-0", within the 64-bit ranges
  // that the reader keeps as integers (a larger one would come back as a float).
  bool integer() {
    const bool negative = peek() == '-';
    if (negative) ++pos_;
    const std::size_t digits = pos_;
    while (is_digit(peek())) ++pos_;
    const std::string_view number = text_.substr(digits, pos_ - digits);
    if (number.empty() || (number.size() > 1 && number[0] == '0')) return false;
    if (negative && number == "0") return false;
    const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
    if (number.size() > limit.size() || (number.size() == limit.size() && number > limit)) return false;
    const char next = peek();
    return next != '.' && next != 'e' && next != 'E';
  }

  // A string whose bytes the writer would print unchanged: only the short escapes it uses
  // itself, and valid UTF-8. `raw` is its content as written, without quotes.
  bool string(std::string_view& raw) {
    ++pos_;  // '"'
    const std::size_t start = pos_;
    bool ascii = true;
    while (true) {
      pos_ = end_of_plain_ascii(text_, pos_);
      if (pos_ >= text_.size()) return false;
      const auto byte = static_cast<unsigned char>(text_[pos_]);
      if (byte == '"') break;
      if (byte < 0x20) return false;
      if (byte == '\\') {
        if (pos_ + 1 >= text_.size()) return false;
        const char escape = text_[pos_ + 1];
        if (std::string_view("\"\\bfnrt").find(escape) == std::string_view::npos) return false;
        pos_ += 2;
        continue;
      }
      ascii &= byte < 0x80;
      ++pos_;
    }
    raw = text_.substr(start, pos_ - start);
    ++pos_;  // '"'
    return ascii || is_valid_utf8(raw);
  }

  bool object(int depth) {
    if (depth > kFastDepth) return false;
    ++pos_;  // '{'
    if (peek() == '}') {
      ++pos_;
      return true;
    }
    std::string_view previous;
    bool first = true;
    while (true) {
      if (peek() != '"') return false;
      std::string_view key;
      if (!string(key)) return false;
      // Keys without escapes compare as written; the writer's order is that of their bytes,
      // and a repeated key would be written once.
      if (key.find('\\') != std::string_view::npos) return false;
      if (!first && !(previous < key)) return false;
      previous = key;
      first = false;
      if (peek() != ':') return false;
      ++pos_;
      if (!value(depth)) return false;
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() != '}') return false;
      ++pos_;
      return true;
    }
  }

  bool array(int depth) {
    if (depth > kFastDepth) return false;
    ++pos_;  // '['
    if (peek() == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      if (!value(depth)) return false;
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() != ']') return false;
      ++pos_;
      return true;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

bool is_compact_json_text(std::string_view text) { return CompactCheck(text).run(); }

void append_json_text_value(std::string& out, std::string_view stored) {
  if (is_compact_json_text(stored)) {
    out += stored;
  } else {
    out += json_text_value(stored);
  }
}

void append_json_string(std::string& out, std::string_view text) {
  if (needs_no_escape(text)) {
    out += '"';
    out += text;
    out += '"';
  } else {
    out += json_quote(text);
  }
}

}  // namespace lumora
