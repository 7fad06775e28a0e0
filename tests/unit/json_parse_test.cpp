#include <gtest/gtest.h>

#include <string>

#include "util/json.h"

namespace lumora {
namespace {

std::string nested(int depth, std::string_view inner = "1") {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ParseJson, LimitsNestingWhereverTheBracketsAre) {
  const std::string too_deep = "recursion limit exceeded: more than 128 nested arrays or objects";
  struct Case {
    std::string text;
    bool parses;
  };
  const Case cases[] = {
      {nested(128), true},
      {nested(129), false},
      // Brackets inside strings, escaped quotes included, are not nesting.
      {"[\"" + std::string(200, '[') + "\\\"" + std::string(200, '{') + "\"]", true},
      {"{\"a\\\\\":" + nested(127) + "}", true},
      {"{\"a\\\\\":" + nested(128) + "}", false},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_json(c.text);
    EXPECT_EQ(parsed.has_value(), c.parses) << c.text.substr(0, 40);
    if (!c.parses) EXPECT_EQ(parsed.error(), too_deep);
  }
  // A syntax error before the limit is reached is reported as such.
  EXPECT_NE(parse_json("[1,]" + nested(200)).error(), too_deep);
  EXPECT_EQ(parse_json(nested(200, "1,")).error(), too_deep);
}

}  // namespace
}  // namespace lumora
