#include "util/json_scan.h"

#include <cctype>

#include <fmt/format.h>

#include "util/json.h"
#include "util/plain_byte_array.h"

namespace lumora {

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  Result<ScannedObject> run() {
    ScannedObject out;
    skip_ws();
    if (peek() == '{') {
      out.is_object = true;
      LUMORA_CHECK(scan_top_object(out.members));
    } else {
      LUMORA_CHECK(skip_value(0));
    }
    skip_ws();
    if (pos_ != text_.size()) return error("trailing characters");
    return out;
  }

 private:
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool at_end() const { return pos_ >= text_.size(); }

  void skip_ws() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  std::unexpected<std::string> error(std::string_view what) const {
    return fail(fmt::format("{} at offset {}", what, pos_));
  }

  Status expect(char c) {
    skip_ws();
    if (peek() != c) return error(fmt::format("expected `{}`", c));
    ++pos_;
    return {};
  }

  Status scan_top_object(std::vector<JsonMember>& members) {
    ++pos_;  // '{'
    skip_ws();
    if (peek() == '}') {
      ++pos_;
      return {};
    }
    while (true) {
      skip_ws();
      const std::size_t key_start = pos_;
      LUMORA_CHECK(skip_string());
      std::string_view key_text = text_.substr(key_start, pos_ - key_start);
      LUMORA_CHECK(expect(':'));
      skip_ws();
      const std::size_t value_start = pos_;
      JsonMember member;
      if (peek() == '[') {
        if (auto decoded = decode_plain_byte_array(text_, pos_)) {
          member.bytes = std::move(decoded->bytes);
          pos_ = decoded->end;
        }
      }
      if (!member.bytes) LUMORA_CHECK(skip_value(1));
      LUMORA_TRY(member.key, decode_key(key_text));
      member.value_text = text_.substr(value_start, pos_ - value_start);
      members.push_back(std::move(member));
      skip_ws();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return {};
      }
      return error("expected `,` or `}`");
    }
  }

  static Result<std::string> decode_key(std::string_view quoted) {
    if (quoted.find('\\') == std::string_view::npos) return std::string(quoted.substr(1, quoted.size() - 2));
    LUMORA_TRY(json key, parse_json(quoted));
    return key.get<std::string>();
  }

  Status skip_string() {
    if (peek() != '"') return error("expected a string");
    ++pos_;
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return {};
      }
      if (c < 0x20) return error("control character in string");
      if (c == '\\') {
        ++pos_;
        if (at_end()) break;
        const char e = text_[pos_];
        if (e == 'u') {
          for (int i = 1; i <= 4; ++i) {
            if (pos_ + static_cast<std::size_t>(i) >= text_.size() ||
                !std::isxdigit(static_cast<unsigned char>(text_[pos_ + static_cast<std::size_t>(i)])))
              return error("invalid escape");
          }
          pos_ += 4;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return error("invalid escape");
        }
      }
      ++pos_;
    }
    return error("unterminated string");
  }

  Status skip_number() {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      pos_ = start;
      return error("expected value");
    }
    if (peek() == '.') {
      ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return error("invalid number");
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return error("invalid number");
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    return {};
  }

  Status skip_literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return error("expected value");
    pos_ += word.size();
    return {};
  }

  // Skips one value whose containers start at `depth` (the top-level object is depth 0).
  Status skip_value(int depth) {
    skip_ws();
    switch (peek()) {
      case '"':
        return skip_string();
      case 't':
        return skip_literal("true");
      case 'f':
        return skip_literal("false");
      case 'n':
        return skip_literal("null");
      case '{':
      case '[':
        return skip_container(depth);
      default:
        return skip_number();
    }
  }

  // Arrays of plain integers (byte arrays) are the bulk of large bodies: a valid integer
  // without fraction or exponent is skipped in one tight loop. Anything else is left for
  // skip_value, which also reports the errors.
  bool skip_plain_integer() {
    std::size_t p = pos_;
    const std::size_t size = text_.size();
    while (p < size && text_[p] >= '0' && text_[p] <= '9') ++p;
    const std::size_t digits = p - pos_;
    if (digits == 0 || (digits > 1 && text_[pos_] == '0')) return false;
    if (p < size && (text_[p] == '.' || text_[p] == 'e' || text_[p] == 'E')) return false;
    pos_ = p;
    return true;
  }

  Status skip_container(int depth) {
    if (depth >= kMaxJsonDepth)
      return error(fmt::format("recursion limit exceeded: more than {} nested arrays or objects", kMaxJsonDepth));
    const char close = peek() == '{' ? '}' : ']';
    const bool object = close == '}';
    ++pos_;
    skip_ws();
    if (peek() == close) {
      ++pos_;
      return {};
    }
    while (true) {
      if (object) {
        skip_ws();
        LUMORA_CHECK(skip_string());
        LUMORA_CHECK(expect(':'));
      }
      if (object || !skip_plain_integer()) LUMORA_CHECK(skip_value(depth + 1));
      skip_ws();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == close) {
        ++pos_;
        return {};
      }
      return error(object ? "expected `,` or `}`" : "expected `,` or `]`");
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

Result<ScannedObject> scan_json_object(std::string_view text) { return Scanner(text).run(); }

std::vector<std::string_view> json_array_elements(std::string_view array) {
  std::vector<std::string_view> elements;
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const auto add = [&](std::size_t start, std::size_t end) {
    while (start < end && is_blank(array[start])) ++start;
    while (end > start && is_blank(array[end - 1])) --end;
    if (end > start) elements.push_back(array.substr(start, end - start));
  };
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < array.size(); ++i) {
    switch (array[i]) {
      case '"':
        // The text is well formed: the string ends at the next quote that is not escaped.
        for (++i; array[i] != '"'; ++i) {
          if (array[i] == '\\') ++i;
        }
        break;
      case '[':
      case '{':
        if (++depth == 1) start = i + 1;
        break;
      case ']':
      case '}':
        if (--depth == 0) add(start, i);
        break;
      case ',':
        if (depth == 1) {
          add(start, i);
          start = i + 1;
        }
        break;
      default:
        break;
    }
  }
  return elements;
}

}  // namespace lumora
