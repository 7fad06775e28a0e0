#pragma once
// The one pass of the import's list reader (course/record_list_reader.h) over the JSON
// text of a record list. Each step answers false where it cannot be sure that parse_json
// and the record's JSON reader would read the same; the whole list is then read the full way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

class RecordScanner {
 public:
  explicit RecordScanner(std::string_view text) : text_(text) {}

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
  bool string_literal(std::string_view& literal, bool& escaped);
  bool string(std::string& out);
  // A text or null.
  bool optional_text(std::optional<std::string>& out);
  // A plain integer within 64 bits: no fraction, no exponent.
  bool int64(std::int64_t& out);
  // A JSON-text field: a string gives its text; any other value its compact canonical
  // text, copied when it is already written that way.
  bool json_text(std::string& out);
  // Skips one value whose containers start at `depth`, checking what parse_json would.
  bool skip_value(int depth);

 private:
  bool literal(std::string_view word);
  bool skip_string();
  bool skip_number();
  bool skip_container(int depth);

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace lumora
