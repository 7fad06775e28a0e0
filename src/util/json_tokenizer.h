#pragma once
// One tokenizer for the JSON readers that run beside the parser (util/json.h): the argument
// scan (util/json_scan.h), the import's record scanner (course/record_scanner.h) and the
// writers' compact check (course/compact_json.h). They read one grammar; where their rules
// differ, the difference is a field of JsonRules, fixed when the tokenizer is compiled, so a
// rule a reader does not take costs it nothing.
//
// A tokenizer reads one text from a position; each step answers false on the first thing it
// refuses and keeps what and where, with no allocation: a reader that only needs to know
// whether it can go on ignores it, and the argument scan reports it (error_text()).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "util/json.h"
#include "util/plain_ascii.h"
#include "util/plain_byte_array.h"
#include "util/utf8.h"

namespace lumora {

enum class JsonEscapes {
  all,         // JSON's: \" \\ \/ \b \f \n \r \t and \uXXXX
  short_only,  // only the short ones the JSON writer itself writes: \" \\ \b \f \n \r \t
};

struct JsonRules {
  bool blanks = true;  // blanks between tokens
  JsonEscapes escapes = JsonEscapes::all;
  // Strings must hold Unicode text, as the parser requires: valid UTF-8, and every \u
  // surrogate in a pair. Without it only the form of a string is read.
  bool unicode = false;
  bool fractions = true;
  bool exponents = true;
  std::size_t longest_number = std::numeric_limits<std::size_t>::max();  // characters, sign included
  // Integers only as the writer prints them: no "-0", and within the 64-bit ranges the parser
  // keeps as integers (a larger one would come back as a float).
  bool writer_integers = false;
  int max_depth = kMaxJsonDepth;  // arrays and objects around a value
  bool ordered_keys = false;      // keys unescaped and strictly ascending, as the writer orders them
  // Nested arrays of plain bytes (util/plain_byte_array.h) are skipped at the speed they are
  // decoded: they are the bulk of large call bodies.
  bool plain_byte_arrays = false;
};

enum class JsonSyntax : std::uint8_t {
  none,
  expected_value,
  expected_string,
  expected_colon,
  expected_comma_or_brace,
  expected_comma_or_bracket,
  invalid_number,
  invalid_escape,
  control_character,
  unterminated_string,
  too_deep,
  trailing_characters,
  // Well-formed JSON that the rules do not take.
  invalid_unicode,
  outside_rules,
};

// "{what} at offset {offset}", as the argument scan reports a syntax error.
std::string json_syntax_text(JsonSyntax kind, std::size_t offset, int max_depth);

struct JsonStringToken {
  std::string_view quoted;  // as written, quotes included
  bool escaped = false;     // holds an escape: the text between the quotes is not yet the string
  std::string_view raw() const { return quoted.substr(1, quoted.size() - 2); }
};

struct JsonNumberToken {
  std::string_view text;
  bool integer = false;  // no fraction, no exponent
};

template <JsonRules kRules>
class JsonTokenizer {
 public:
  explicit JsonTokenizer(std::string_view text, std::size_t pos = 0) : text_(text), pos_(pos) {}

  std::string_view text() const { return text_; }
  std::size_t pos() const { return pos_; }
  // For a reader that reads a stretch of the text by other means.
  void set_pos(std::size_t pos) { pos_ = pos; }
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  std::string error_text() const { return json_syntax_text(error_, error_offset_, kRules.max_depth); }

  void skip_blanks() {
    if constexpr (kRules.blanks) {
      while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++pos_;
      }
    }
  }

  // Nothing but blanks left.
  bool end() {
    skip_blanks();
    return pos_ == text_.size() || fail(JsonSyntax::trailing_characters);
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail(JsonSyntax::expected_value);
    pos_ += word.size();
    return true;
  }

  // The string at pos().
  // Inlined into every caller, as number() is: a call for each short token cost the compact
  // check a fifth of its time (a micro-benchmark of 150-byte block props).
  [[gnu::always_inline]] bool string(JsonStringToken& out) {
    if (peek() != '"') return fail(JsonSyntax::expected_string);
    const std::size_t start = pos_++;
    bool ascii = true;
    bool escaped = false;
    while (true) {
      pos_ = end_of_plain_ascii(text_, pos_);
      if (pos_ >= text_.size()) return fail(JsonSyntax::unterminated_string);
      const auto byte = static_cast<unsigned char>(text_[pos_]);
      if (byte == '"') break;
      if (byte < 0x20) return fail(JsonSyntax::control_character);
      if (byte == '\\') {
        escaped = true;
        if (!escape()) return false;
        continue;
      }
      ascii = false;
      ++pos_;
    }
    ++pos_;
    out = {text_.substr(start, pos_ - start), escaped};
    if constexpr (kRules.unicode) {
      // Escapes are ASCII, so the bytes as written are UTF-8 exactly when the string's are.
      if (!ascii && !is_valid_utf8(out.raw())) return fail(JsonSyntax::invalid_unicode);
    }
    return true;
  }

  // The number at pos(), in JSON's grammar, then as the rules take numbers. After a leading
  // zero the number ends: what follows is for the caller to refuse.
  [[gnu::always_inline]] bool number(JsonNumberToken& out) {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    const std::size_t digits = pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (is_digit(peek())) {
      skip_digits();
    } else {
      pos_ = start;
      return fail(JsonSyntax::expected_value);
    }
    const std::size_t integer_end = pos_;
    if (peek() == '.') {
      if constexpr (!kRules.fractions) return fail(JsonSyntax::outside_rules);
      ++pos_;
      if (!is_digit(peek())) return fail(JsonSyntax::invalid_number);
      skip_digits();
    }
    if (peek() == 'e' || peek() == 'E') {
      if constexpr (!kRules.exponents) return fail(JsonSyntax::outside_rules);
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!is_digit(peek())) return fail(JsonSyntax::invalid_number);
      skip_digits();
    }
    out = {std::string_view(text_.data() + start, pos_ - start), pos_ == integer_end};
    if constexpr (kRules.writer_integers) {
      if (!is_writer_integer(text_.substr(digits, integer_end - digits), digits != start))
        return fail(JsonSyntax::outside_rules);
    }
    if (out.text.size() > kRules.longest_number) return fail(JsonSyntax::outside_rules);
    return true;
  }

  // Skips one value, and the blanks before it; `depth` arrays and objects are around it.
  bool value(int depth) {
    skip_blanks();
    switch (peek()) {
      case '"': {
        JsonStringToken ignored;
        return string(ignored);
      }
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      case '{':
      case '[':
        return skip_container(depth);
      default: {
        JsonNumberToken ignored;
        return number(ignored);
      }
    }
  }

  // The object at pos(), at `depth`: `read_value(key)` reads each member's value, and may
  // skip the blanks before it.
  // object() and array() keep a loop each: one loop for both, reading a member through a
  // callback, made the compact check of a block's props half as slow again.
  // REQUIRES: peek() == '{'.
  template <class ReadValue>
  bool object(int depth, ReadValue&& read_value) {
    if (depth >= kRules.max_depth) return fail(JsonSyntax::too_deep);
    ++pos_;
    skip_blanks();
    if (peek() == '}') {
      ++pos_;
      return true;
    }
    [[maybe_unused]] std::optional<std::string_view> previous_key;
    while (true) {
      skip_blanks();
      JsonStringToken key;
      if (!string(key)) return false;
      if constexpr (kRules.ordered_keys) {
        // Unescaped keys compare as written; a repeated key would be written once.
        if (key.escaped || (previous_key && !(*previous_key < key.raw()))) return fail(JsonSyntax::outside_rules);
        previous_key = key.raw();
      }
      skip_blanks();
      if (peek() != ':') return fail(JsonSyntax::expected_colon);
      ++pos_;
      if (!read_value(key)) return false;
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return true;
      }
      return fail(JsonSyntax::expected_comma_or_brace);
    }
  }

  // The array at pos(), at `depth`: `read_element()` reads each element, and may skip the
  // blanks before it.
  // REQUIRES: peek() == '['.
  template <class ReadElement>
  bool array(int depth, ReadElement&& read_element) {
    if (depth >= kRules.max_depth) return fail(JsonSyntax::too_deep);
    ++pos_;
    skip_blanks();
    if (peek() == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      if (!read_element()) return false;
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        return true;
      }
      return fail(JsonSyntax::expected_comma_or_bracket);
    }
  }

 private:
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

  // `digits` without its sign.
  static bool is_writer_integer(std::string_view digits, bool negative) {
    if (negative && digits == "0") return false;
    const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
  }

  void skip_digits() {
    std::size_t at = pos_;
    while (at < text_.size() && is_digit(text_[at])) ++at;
    pos_ = at;
  }

  bool fail(JsonSyntax kind) {
    error_ = kind;
    error_offset_ = pos_;
    return false;
  }

  // At the backslash.
  bool escape() {
    ++pos_;
    if (pos_ >= text_.size()) return fail(JsonSyntax::unterminated_string);
    const char e = text_[pos_];
    if constexpr (kRules.escapes == JsonEscapes::all) {
      if (e == 'u') return unicode_escape();
    }
    switch (e) {
      case '"':
      case '\\':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        ++pos_;
        return true;
      case '/':
        if constexpr (kRules.escapes == JsonEscapes::all) {
          ++pos_;
          return true;
        }
        [[fallthrough]];
      default:
        return fail(JsonSyntax::invalid_escape);
    }
  }

  // The four hex digits at `at`, as a number.
  std::optional<unsigned> hex4(std::size_t at) const {
    if (text_.size() < 4 || at > text_.size() - 4) return std::nullopt;
    unsigned unit = 0;
    for (const char c : text_.substr(at, 4)) {
      if (!is_hex(c)) return std::nullopt;
      unit = unit * 16 + static_cast<unsigned>(is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return unit;
  }

  // At the 'u' of \uXXXX. A surrogate, with the unicode rule, must be the first of a pair
  // that the next escape completes, as the parser decodes them.
  bool unicode_escape() {
    const auto unit = hex4(pos_ + 1);
    if (!unit) return fail(JsonSyntax::invalid_escape);
    pos_ += 5;
    if constexpr (kRules.unicode) {
      const auto is_low = [](unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; };
      if (is_low(*unit)) return fail(JsonSyntax::invalid_unicode);
      if (*unit >= 0xD800 && *unit <= 0xDBFF) {
        const auto low = text_.substr(pos_, 2) == "\\u" ? hex4(pos_ + 2) : std::nullopt;
        if (!low || !is_low(*low)) return fail(JsonSyntax::invalid_unicode);
        pos_ += 6;
      }
    }
    return true;
  }

  // Apart from value(), which stays small enough to be inlined into the loops here: most
  // values in a container are scalars.
  bool skip_container(int depth) {
    if (peek() == '{') return object(depth, [&](const JsonStringToken&) { return value(depth + 1); });
    if constexpr (kRules.plain_byte_arrays) {
      if (depth < kRules.max_depth) {
        if (const auto end = plain_byte_array_end(text_, pos_)) {
          pos_ = *end;
          return true;
        }
      }
    }
    return array(depth, [&] { return value(depth + 1); });
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  JsonSyntax error_ = JsonSyntax::none;
  std::size_t error_offset_ = 0;
};

}  // namespace lumora
