#include "course/compact_json.h"

#include "course/json_text.h"
#include "util/json.h"
#include "util/json_tokenizer.h"
#include "util/plain_ascii.h"
#include "util/utf8.h"

namespace lumora {

namespace {

// The texts the JSON writer writes: no blanks, only the escapes it uses itself, integers as
// it prints them, keys in its order. Deeper texts are left to the full rule, which also
// knows the nesting limit.
constexpr JsonRules kWriterRules{
    .blanks = false,
    .escapes = JsonEscapes::short_only,
    .unicode = true,
    .fractions = false,
    .exponents = false,
    .writer_integers = true,
    .max_depth = 64,
    .ordered_keys = true,
};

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

}  // namespace

bool is_compact_json_text(std::string_view text) {
  JsonTokenizer<kWriterRules> tokens(text);
  return tokens.value(0) && tokens.end();
}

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
