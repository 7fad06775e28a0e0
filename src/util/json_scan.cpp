#include "util/json_scan.h"

#include <cctype>

#include <fmt/format.h>

#include "util/json.h"
#include "util/plain_byte_array.h"

namespace lumora {

namespace {

// The packed numbers of ScannedObject: seven bits a byte, low bits first, the high bit set
// on every byte but the last. A number n >= 1 takes at most n bytes, which is what bounds
// the record of a member by the member's text.
void put_number(std::vector<std::uint8_t>& out, std::size_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(n));
}

std::size_t take_number(const std::uint8_t*& at) {
  std::size_t n = 0;
  for (unsigned shift = 0;; shift += 7) {
    const std::uint8_t byte = *at++;
    n |= static_cast<std::size_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return n;
  }
}

}  // namespace

class JsonObjectScanner {
 public:
  explicit JsonObjectScanner(std::string_view text) : text_(text) {}

  Result<ScannedObject> run() {
    ScannedObject out;
    out.text_ = text_;
    skip_ws();
    if (peek() == '{') {
      out.is_object_ = true;
      LUMORA_CHECK(scan_top_object(out));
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

  Status scan_top_object(ScannedObject& out) {
    ++pos_;  // '{'
    skip_ws();
    if (peek() == '}') {
      ++pos_;
      return {};
    }
    std::size_t previous_end = 0;
    std::size_t decoded_size = 0;
    while (true) {
      skip_ws();
      const std::size_t key_start = pos_;
      LUMORA_CHECK(skip_string());
      const std::string_view key_text = text_.substr(key_start, pos_ - key_start);
      const std::size_t key_end = pos_;
      LUMORA_CHECK(expect(':'));
      skip_ws();
      const std::size_t value_start = pos_;
      std::optional<std::size_t> decoded;
      if (peek() == '[') {
        // Each decoded element took two characters of the text before this value, so the
        // buffer still holds the most elements the rest of the text could.
        if (!out.decoded_.data()) out.decoded_ = ByteBuffer((text_.size() - pos_) / 2 + 1);
        if (auto array = decode_plain_byte_array(text_, pos_, out.decoded_.data() + decoded_size)) {
          decoded = array->size;
          decoded_size += array->size;
          pos_ = array->end;
        }
      }
      if (!decoded) LUMORA_CHECK(skip_value(1));
      LUMORA_CHECK(record_key(out.packed_, key_start - previous_end, key_text));
      put_number(out.packed_, value_start - key_end);
      put_number(out.packed_, pos_ - value_start);
      put_number(out.packed_, decoded ? *decoded + 1 : 0);
      previous_end = pos_;
      ++out.count_;
      skip_ws();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        out.decoded_.set_size(decoded_size);
        return {};
      }
      return error("expected `,` or `}`");
    }
  }

  // A key with escapes is decoded once here, which also refuses one the parser would; its
  // decoded text is kept in the record, as the scanned text does not hold it.
  static Status record_key(std::vector<std::uint8_t>& packed, std::size_t gap, std::string_view quoted) {
    put_number(packed, gap);
    put_number(packed, quoted.size());
    if (quoted.find('\\') == std::string_view::npos) {
      put_number(packed, 0);
      return {};
    }
    LUMORA_TRY(const json key, parse_json(quoted));
    const auto& decoded = key.get_ref<const std::string&>();
    put_number(packed, decoded.size() + 1);
    packed.insert(packed.end(), decoded.begin(), decoded.end());
    return {};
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
    if (!object) {
      if (const auto end = plain_byte_array_end(text_, pos_)) {
        pos_ = *end;
        return {};
      }
    }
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

ScannedObject::Iterator::Iterator(const ScannedObject& object) : object_(&object), next_(object.packed_.data()) {
  ++*this;
}

ScannedObject::Iterator& ScannedObject::Iterator::operator++() {
  if (next_ == object_->packed_.data() + object_->packed_.size()) {
    at_end_ = true;
    return *this;
  }
  const std::string_view text = object_->text_;
  const std::size_t key_start = text_offset_ + take_number(next_);
  const std::size_t quoted_size = take_number(next_);
  if (const std::size_t decoded_key = take_number(next_); decoded_key == 0) {
    member_.key = text.substr(key_start + 1, quoted_size - 2);
  } else {
    member_.key = std::string_view(reinterpret_cast<const char*>(next_), decoded_key - 1);
    next_ += decoded_key - 1;
  }
  const std::size_t value_start = key_start + quoted_size + take_number(next_);
  const std::size_t value_size = take_number(next_);
  member_.value_text = text.substr(value_start, value_size);
  text_offset_ = value_start + value_size;
  member_.bytes.reset();
  if (const std::size_t decoded = take_number(next_); decoded != 0) {
    member_.bytes = std::span(object_->decoded_.data() + decoded_offset_, decoded - 1);
    decoded_offset_ += decoded - 1;
  }
  return *this;
}

ScannedObject::Iterator ScannedObject::begin() const { return Iterator(*this); }

std::optional<JsonMember> ScannedObject::find(std::string_view key) const {
  std::optional<JsonMember> found;
  for (const auto& member : *this) {
    if (member.key == key) found = member;
  }
  return found;
}

Result<ScannedObject> scan_json_object(std::string_view text) { return JsonObjectScanner(text).run(); }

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
