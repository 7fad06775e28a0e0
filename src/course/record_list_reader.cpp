#include "course/record_list_reader.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "course/compact_json.h"
#include "course/json_text.h"
#include "util/json.h"
#include "util/json_scan.h"
#include "util/utf8.h"

namespace lumora {

namespace {

// Deeper values inside a record are left to the full reader.
constexpr int kFastDepth = 64;
// A longer number might overflow a double, which the library refuses: left to the full reader.
constexpr std::size_t kLongestPlainNumber = 300;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One pass over the array's text. Each step answers false where it cannot be sure that
// parse_json and the record's reader would read the same; the whole list is then read the
// full way.
class FastScanner {
 public:
  explicit FastScanner(std::string_view text) : text_(text) {}

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  void skip_blanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }

  bool consume(char c) {
    skip_blanks();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  bool at_end() {
    skip_blanks();
    return pos_ == text_.size();
  }

  // A string literal, quotes included. An unescaped one is checked to be valid UTF-8 here;
  // an escaped one is checked by whoever decodes it.
  bool string_literal(std::string_view& literal, bool& escaped) {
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

  bool string(std::string& out) {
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

  bool optional_text(std::optional<std::string>& out) {
    skip_blanks();
    if (peek() == 'n') {
      out.reset();
      return literal("null");
    }
    return string(out.emplace());
  }

  // A plain integer within 64 bits: no fraction, no exponent.
  bool int64(std::int64_t& out) {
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

  // A JSON-text field: a string gives its text; any other value its compact canonical
  // text, copied when it is already written that way.
  bool json_text(std::string& out) {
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

  // Skips one value whose containers start at `depth`, checking what parse_json would.
  bool skip_value(int depth) {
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

 private:
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool skip_string() {
    std::string_view literal;
    bool escaped = false;
    if (!string_literal(literal, escaped)) return false;
    return !escaped || parse_json(literal).has_value();
  }

  // A number without exponent and of modest length, which the library always accepts.
  bool skip_number() {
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

  bool skip_container(int depth) {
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

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The fields of each record in declaration order, and how each is read.
template <class Record>
struct Fields;

template <>
struct Fields<Page> {
  static constexpr std::array<std::string_view, 7> keys{"id",  "projectId",  "title",   "position",
                                                        "ref", "coverImage", "settings"};
  static constexpr std::uint32_t required = 0b1111;
  static bool read(FastScanner& s, Page& p, std::size_t field) {
    switch (field) {
      case 0: return s.string(p.id);
      case 1: return s.string(p.project_id);
      case 2: return s.string(p.title);
      case 3: return s.int64(p.position);
      case 4: return s.optional_text(p.ref);
      case 5: return s.optional_text(p.cover_image);
      default: return s.json_text(p.settings);
    }
  }
};

template <>
struct Fields<Subsection> {
  static constexpr std::array<std::string_view, 6> keys{"id", "pageId", "title", "position", "ref", "settings"};
  static constexpr std::uint32_t required = 0b1111;
  static bool read(FastScanner& s, Subsection& r, std::size_t field) {
    switch (field) {
      case 0: return s.string(r.id);
      case 1: return s.string(r.page_id);
      case 2: return s.string(r.title);
      case 3: return s.int64(r.position);
      case 4: return s.optional_text(r.ref);
      default: return s.json_text(r.settings);
    }
  }
};

template <>
struct Fields<Block> {
  static constexpr std::array<std::string_view, 12> keys{"id",           "pageId",   "subsectionId", "parentId",
                                                         "slot",         "componentKey", "ref",      "position",
                                                         "props",        "progression",  "xapiOverride", "animation"};
  // pageId, componentKey, position; a missing id is the empty text.
  static constexpr std::uint32_t required = (1u << 1) | (1u << 5) | (1u << 7);
  static bool read(FastScanner& s, Block& b, std::size_t field) {
    switch (field) {
      case 0: return s.string(b.id);
      case 1: return s.string(b.page_id);
      case 2: return s.optional_text(b.subsection_id);
      case 3: return s.optional_text(b.parent_id);
      case 4: return s.optional_text(b.slot);
      case 5: return s.string(b.component_key);
      case 6: return s.optional_text(b.ref);
      case 7: return s.int64(b.position);
      case 8: return s.json_text(b.props);
      case 9: return s.json_text(b.progression);
      case 10: return s.optional_text(b.xapi_override);
      default: return s.json_text(b.animation);
    }
  }
};

// One record in the object form, each known key once and unescaped, every required one given.
template <class Record>
bool read_object(FastScanner& s, Record& record) {
  using F = Fields<Record>;
  if (!s.consume('{')) return false;
  std::uint32_t seen = 0;
  if (s.consume('}')) return F::required == 0;
  do {
    std::string_view literal;
    bool escaped = false;
    if (!s.string_literal(literal, escaped) || escaped || !s.consume(':')) return false;
    const std::string_view key = literal.substr(1, literal.size() - 2);
    std::size_t field = 0;
    while (field < F::keys.size() && F::keys[field] != key) ++field;
    if (field == F::keys.size()) {
      if (!s.skip_value(1)) return false;
      continue;
    }
    const std::uint32_t bit = 1u << field;
    if ((seen & bit) != 0 || !F::read(s, record, field)) return false;
    seen |= bit;
  } while (s.consume(','));
  return s.consume('}') && (seen & F::required) == F::required;
}

template <class Record>
bool read_fast(std::string_view array, std::vector<Record>& records) {
  FastScanner s(array);
  if (!s.consume('[')) return false;
  if (!s.consume(']')) {
    do {
      Record record;
      if (!read_object(s, record)) return false;
      records.push_back(std::move(record));
    } while (s.consume(','));
    if (!s.consume(']')) return false;
  }
  return s.at_end();
}

// Each element parsed on its own and read by the record's JSON reader.
template <class Record>
Result<std::vector<Record>> read_each_element(std::string_view array, Result<Record> (*reader)(const json&)) {
  const auto elements = json_array_elements(array);
  std::vector<Record> records;
  records.reserve(elements.size());
  for (const auto element : elements) {
    auto value = parse_json(element);
    if (!value) return fail(std::move(value).error());
    LUMORA_TRY(auto record, reader(*value));
    records.push_back(std::move(record));
  }
  return records;
}

template <class Record>
Result<std::vector<Record>> read_list(std::string_view array, Result<Record> (*reader)(const json&)) {
  std::vector<Record> records;
  if (read_fast(array, records)) return records;
  return read_each_element(array, reader);
}

}  // namespace

Result<std::vector<Page>> read_page_list(std::string_view array) { return read_list(array, &read_page); }

Result<std::vector<Subsection>> read_subsection_list(std::string_view array) {
  return read_list(array, &read_subsection);
}

Result<std::vector<Block>> read_block_list(std::string_view array) { return read_list(array, &read_block); }

}  // namespace lumora
