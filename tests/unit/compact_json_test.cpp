/*
 * Checks the fast JSON-text writers against their full counterparts. append_json_text_value must
 * append exactly what json_text_value returns for every stored text, and is_compact_json_text must
 * say which texts are copied unchanged. append_json_string must quote exactly as json_quote does.
 * The cases cover spacing, key order, duplicate keys, number forms and ranges, escapes, malformed
 * UTF-8, zero bytes, truncated text and nesting depth.
 */
#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

#include "course/compact_json.h"
#include "course/json_text.h"
#include "util/json.h"

namespace lumora {
namespace {

// Returns `depth` opening brackets followed by as many closing ones. For example, nested(2) is
// "[[]]". It is used to probe the depth at which copying stops.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The fast path of the JSON-text writer must answer exactly what the full rule answers;
// `copied` says whether the text is one that it copies as it is.
TEST(CompactJsonText, FastAndFullRuleWriteTheSame) {
  struct Case {
    std::string stored;
    bool copied;
  };
  // Keys count as sorted by byte value: "A" (0x41) comes before "_" (0x5F), which comes before "a"
  // (0x61), so that object is copied. 9223372036854775808 is copied because it still fits an
  // unsigned 64-bit value. -9223372036854775809 and 18446744073709551616 fall outside both 64-bit
  // ranges. nested(64) is copied but nested(65) is not.
  const Case cases[] = {
      // Already compact: copied.
      {"{}", true},
      {"[]", true},
      {R"({"a":1,"b":[true,false,null],"c":{"d":"x"}})", true},
      {R"({"A":1,"_":2,"a":3})", true},
      {R"(["\"quoted\" \\ \b\f\n\r\t","naïve ✓ 𝄞"])", true},
      {"-9223372036854775808", true},
      {"18446744073709551615", true},
      {"0", true},
      {"-5", true},
      {R"("hello")", true},
      {"null", true},
      {nested(64), true},
      // Written otherwise, or not JSON: the full rule.
      {"", false},
      {"hello", false},
      {" {}", false},
      {"{} ", false},
      {"[1, 2]", false},
      {"{\"a\" :1}", false},
      {R"({"b":1,"a":2})", false},
      {R"({"a":1,"a":2})", false},
      {R"({"a":{"d":2,"c":3}})", false},
      {"\xEF\xBB\xBF{}", false},
      {std::string("{\"a\":\"x\0y\"}", 11), false},
      {std::string("[1]\0", 4), false},
      {std::string("\0", 1), false},
      {"-0", false},
      {"01", false},
      {"1.0", false},
      {"1.5", false},
      {"1e2", false},
      {"-1E-2", false},
      {"9223372036854775808", true},
      {"-9223372036854775809", false},
      {"18446744073709551616", false},
      {"99999999999999999999", false},
      {R"("\u0041")", false},
      {R"("\u001f")", false},
      {R"("a\/b")", false},
      {"\"a\x01\"", false},
      {"\"\xFF\"", false},
      {"\"\xC0\xAF\"", false},
      {"\"\xED\xA0\x80\"", false},
      {"\"\xF4\x90\x80\x80\"", false},
      {R"({"\u0062":1,"a":2})", false},
      {R"({"a\"":1})", false},
      {"[1,]", false},
      {"[1", false},
      {"{\"a\":1", false},
      {"tru", false},
      {"true1", false},
      {"[1]]", false},
      {nested(65), false},
      {nested(128), false},
      {nested(129), false},
  };
  for (const auto& c : cases) {
    // The buffer starts as "x", so the comparison also shows that the fast writer appends rather
    // than replacing what is already there.
    std::string fast = "x";
    append_json_text_value(fast, c.stored);
    EXPECT_EQ(fast, "x" + json_text_value(c.stored)) << c.stored;
    EXPECT_EQ(is_compact_json_text(c.stored), c.copied) << c.stored;
  }
}

TEST(CompactJsonText, StringsAreQuotedAsTheJsonWriterQuotesThem) {
  // The `s` suffix keeps the zero byte inside "nul\0in"; a plain literal would end the text at it.
  const std::string texts[] = {"", "plain", "naïve ✓", "quote \" here", "back\\slash", "tab\there", "nul\0in"s,
                               "\x7F", "\xFF bad", "\xE2\x82", "slash /"};
  for (const auto& text : texts) {
    std::string fast;
    append_json_string(fast, text);
    EXPECT_EQ(fast, json_quote(text)) << text;
  }
}

}  // namespace
}  // namespace lumora
