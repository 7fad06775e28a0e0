// The three readers beside the parser share one tokenizer and differ only in its rules: the
// argument scan (util/json_scan.h), the import's record scanner and the writers' compact
// check (course/). Each row is one text and what each reader's rules answer for it; where a
// reader takes a text, the parser and the writer must agree with why it may.

#include <gtest/gtest.h>

#include <string>

#include "course/compact_json.h"
#include "course/json_text.h"
#include "course/record_scanner.h"
#include "util/json.h"
#include "util/json_scan.h"

namespace lumora {
namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

bool record_rules_take(std::string_view text) {
  RecordScanner scanner(text);
  return scanner.tokens().value(0) && scanner.tokens().end();
}

TEST(JsonTokenizer, EachReaderTakesATextByItsOwnRules) {
  struct Case {
    std::string text;
    bool argument;  // as a member's value in a call body
    bool record;    // as a value inside a record of an import list
    bool writer;    // copied as the JSON writer's own text
  };
  const Case cases[] = {
      // Escapes: the argument scan reads their form, the record scanner their meaning (a
      // surrogate must be one of a pair), the writer only its own short ones.
      {R"("\"\\\b\f\n\r\t")", true, true, true},
      {R"("a\/b")", true, true, false},
      {R"("\u00e9")", true, true, false},
      {R"("\ud83d\ude00")", true, true, false},
      {R"("\uD83D\uDE00")", true, true, false},
      {R"("\udbff\udfff")", true, true, false},
      {R"("\ud800")", true, false, false},
      {R"("\ud800x")", true, false, false},
      {R"("\ud800\u0041")", true, false, false},
      {R"("\ud800\ud800")", true, false, false},
      {R"("\udc00")", true, false, false},
      {R"("\ud800\")", false, false, false},
      {R"("\u12")", false, false, false},
      {R"("\x")", false, false, false},
      {R"("\)", false, false, false},
      // Bytes: the argument scan leaves them to the parser.
      {"\"caf\xC3\xA9\"", true, true, true},
      {"\"\xC3\"", true, false, false},
      {"\"\xED\xA0\x80\"", true, false, false},
      {"\"\xF4\x90\x80\x80\"", true, false, false},
      {"\"a\x01\"", false, false, false},
      {"\"open", false, false, false},
      // Numbers.
      {"0", true, true, true},
      {"-0", true, true, false},
      {"01", false, false, false},
      {"1.5", true, true, false},
      {"1e2", true, false, false},
      {"1.", false, false, false},
      {"-", false, false, false},
      {"18446744073709551615", true, true, true},
      {"18446744073709551616", true, true, false},
      {"-9223372036854775808", true, true, true},
      {"-9223372036854775809", true, true, false},
      {"1" + std::string(299, '0'), true, true, false},
      {"1" + std::string(300, '0'), true, false, false},
      // Literals.
      {"true", true, true, true},
      {"tru", false, false, false},
      {"nulll", false, false, false},
      // Containers: blanks, key order, nesting, and nested byte arrays (which the argument
      // scan skips in a fast path of its own).
      {"[1, 2]", true, true, false},
      {R"({"a":1,"b":{"c":[]}})", true, true, true},
      {R"({"b":1,"a":2})", true, true, false},
      {R"({"a":1,"a":1})", true, true, false},
      {R"({"\u0061":1})", true, true, false},
      {R"({"a"})", false, false, false},
      {"[1,]", false, false, false},
      {"[[0,255],[256],[]]", true, true, true},
      {"[[0,1,],2]", false, false, false},
      {"[[0,01]]", false, false, false},
      {nested(64), true, true, true},
      {nested(65), true, false, false},
      {nested(127), true, false, false},
      {nested(128), false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scan_json_object("{\"v\":" + c.text + "}").has_value(), c.argument) << c.text;
    EXPECT_EQ(record_rules_take(c.text), c.record) << c.text;
    EXPECT_EQ(is_compact_json_text(c.text), c.writer) << c.text;
    // The record scanner takes a value the parser reads and the writer one it writes as it is.
    if (c.record) {
      EXPECT_TRUE(parse_json(c.text).has_value()) << c.text;
    }
    if (c.writer) {
      EXPECT_EQ(json_text_value(c.text), c.text);
    }
  }
}

}  // namespace
}  // namespace lumora
