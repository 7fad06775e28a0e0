#pragma once
// The one pass of the import's list reader (course/record_list_reader.h) over the JSON
// text of a record list. Each step answers false where it cannot be sure that parse_json
// and the record's JSON reader would read the same; the whole list is then read the full way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/json_tokenizer.h"

namespace lumora {

// What the one pass takes: the parser's grammar and its checks on strings, without the
// values the library might read otherwise (a long number or an exponent could overflow a
// double, which the library refuses). Deeper values inside a record are left to the full
// reader.
inline constexpr JsonRules kRecordListRules{
    .unicode = true,
    .exponents = false,
    .longest_number = 300,
    .max_depth = 64,
};

class RecordScanner {
 public:
  using Tokens = JsonTokenizer<kRecordListRules>;

  explicit RecordScanner(std::string_view text) : tokens_(text) {}

  // The tokens themselves, for the list's arrays and objects.
  Tokens& tokens() { return tokens_; }

  // A string, unescaped.
  bool string(std::string& out);
  // A text or null.
  bool optional_text(std::optional<std::string>& out);
  // A plain integer within 64 bits: no fraction, no exponent.
  bool int64(std::int64_t& out);
  // A JSON-text field: a string gives its text; any other value its compact canonical
  // text, copied when it is already written that way.
  bool json_text(std::string& out);

 private:
  Tokens tokens_;
};

}  // namespace lumora
