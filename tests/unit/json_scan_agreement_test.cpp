// The argument scanner is a second reading of JSON beside the parser: every text must be
// accepted or refused by both, and an accepted object must give the same members.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/json.h"
#include "util/json_scan.h"

namespace lumora {
namespace {

std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + "1" + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonScanAgreement, ScannerAndParserAcceptAndRefuseTheSameTexts) {
  const std::string texts[] = {
      // accepted
      "{}",
      " { \"a\" : 1 , \"b\" : [1, 2, 3] } ",
      R"({"s":"x\"y\\z\/\b\f\n\r\t\u00e9\ud83d\ude00"})",
      R"({"n":[0,-0,1.5,-2e10,3E-2,1e+2,12345678901234567890]})",
      R"({"t":true,"f":false,"z":null,"o":{"in":{"deeper":[{}]}}})",
      R"({"bytes":[0,1,255],"mixed":[1,"a",null]})",
      R"({"a":[1,2],"b":[1,256],"c":[],"d":[3, 4 ,5],"e":{"f":[6]},"g":[7]})",
      R"({"\u0061b":1,"a\"q":[2],"\ud83d\ude00":3})",
      "{\"k\xC3\xA9y\":\"\xE2\x82\xAC\"}",
      "{\"d\":" + nested(127) + "}",
      "[1,2]",
      "\"text\"",
      "42",
      // refused
      "",
      "{",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "{a:1}",
      "{'a':1}",
      "{\"a\":01}",
      "{\"a\":1.}",
      "{\"a\":.5}",
      "{\"a\":-}",
      "{\"a\":+1}",
      "{\"a\":NaN}",
      "{\"a\":tru}",
      "{\"a\":\"open}",
      "{\"a\":\"tab\there\"}",
      "{\"a\":\"\\x\"}",
      "{\"a\":\"\\u12\"}",
      "{\"a\":1}{}",
      "{\"a\":1} x",
      "{\"d\":" + nested(128) + "}",
      R"({"\ud800":1})",
      "\xEF\xBB\xBF{}",
      std::string("{\"a\":1}\0", 8),
      std::string("{\"a\":\"x\0y\"}", 11),
  };
  for (const auto& text : texts) {
    const auto parsed = parse_json(text);
    const auto scanned = scan_json_object(text);
    ASSERT_EQ(scanned.has_value(), parsed.has_value())
        << "text: " << text << "\nparser: " << (parsed ? "accepted" : parsed.error())
        << "\nscanner: " << (scanned ? "accepted" : scanned.error());
    if (!parsed) continue;
    ASSERT_EQ(scanned->is_object(), parsed->is_object()) << text;
    if (!parsed->is_object()) continue;
    ASSERT_EQ(scanned->size(), parsed->size()) << text;
    for (const auto& member : *scanned) {
      ASSERT_TRUE(parsed->contains(member.key)) << text << ": " << member.key;
      const auto value = parse_json(member.value_text);
      ASSERT_TRUE(value.has_value()) << text << ": " << member.value_text;
      EXPECT_EQ(*value, (*parsed)[member.key]) << text << ": " << member.key;
      // The arrays decoded while scanning share one buffer: each must hold its own bytes.
      if (member.bytes)
        EXPECT_EQ(std::vector<int>(member.bytes->begin(), member.bytes->end()), value->get<std::vector<int>>())
            << text << ": " << member.key;
    }
  }
}

// A string's escapes are checked for their form only and its bytes not at all while
// scanning; whether a \u escape pairs up and the bytes are UTF-8 is the parser's to say when
// the member is taken, so such a string fails the argument that holds it and nothing else.
TEST(JsonScanAgreement, AStringTheParserRefusesFailsOnlyWhenItsMemberIsRead) {
  for (const std::string bad : {std::string(R"("\ud800")"), std::string("\"\xC3\""), std::string("\"\xFF\"")}) {
    const std::string text = "{\"a\":" + bad + ",\"b\":1}";  // the members point into it
    const auto scanned = scan_json_object(text);
    ASSERT_TRUE(scanned.has_value()) << bad;
    ASSERT_EQ(scanned->size(), 2u) << bad;
    EXPECT_FALSE(parse_json(scanned->find("a")->value_text).has_value()) << bad;
    EXPECT_TRUE(parse_json(scanned->find("b")->value_text).has_value()) << bad;
  }
}

}  // namespace
}  // namespace lumora
