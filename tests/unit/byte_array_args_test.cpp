#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/call_args.h"

namespace lumora {
namespace {

// A `bytes` argument after a text argument, as append_media_chunk takes them: a syntax
// error anywhere in the body refuses the first argument taken, so both are checked.
struct ByteArrayCase {
  std::string array;             // the value of "bytes"
  std::string first_error;       // of "uploadId"; empty when it is taken
  std::string bytes_error;       // of "bytes"; empty when it is taken
  std::vector<std::uint8_t> decoded = {};
};

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ByteArrayArgument, MalformedArraysKeepTheirErrorTexts) {
  const std::string id = "invalid args `uploadId` for command `append_media_chunk`: ";
  const std::string bytes = "invalid args `bytes` for command `append_media_chunk`: ";
  const auto syntax = [&](std::string array, std::string reason) {
    return ByteArrayCase{std::move(array), id + reason, bytes + reason};
  };
  const auto value = [&](std::string array, std::string reason) {
    return ByteArrayCase{std::move(array), "", bytes + reason};
  };
  const ByteArrayCase cases[] = {
      // Taken, whatever the blanks.
      {"[]", "", "", {}},
      {"[ ]", "", "", {}},
      {"[0,255]", "", "", {0, 255}},
      {"[ 1 , 2 ]", "", "", {1, 2}},
      {"[\t1\n,\r2 ]", "", "", {1, 2}},
      {" [7] ", "", "", {7}},
      // Syntax errors: the body is refused, for every argument.
      syntax("[1,,2]", "expected value at offset 28"),
      syntax("[1,2,]", "expected value at offset 30"),
      syntax("[,1]", "expected value at offset 26"),
      syntax("[", "expected value at offset 26"),
      syntax("[1", "expected `,` or `]` at offset 27"),
      syntax("[1 2]", "expected `,` or `]` at offset 28"),
      syntax("[01]", "expected `,` or `]` at offset 27"),
      syntax("[0x10]", "expected `,` or `]` at offset 27"),
      syntax("[1.]", "invalid number at offset 28"),
      syntax("[1e]", "invalid number at offset 28"),
      syntax("[.5]", "expected value at offset 26"),
      syntax("[+1]", "expected value at offset 26"),
      syntax("[-]", "expected value at offset 26"),
      syntax("[NaN]", "expected value at offset 26"),
      syntax("[tru]", "expected value at offset 26"),
      syntax("[1]]", "expected `,` or `}` at offset 28"),
      syntax("[\"\\u00zz\"]", "invalid escape at offset 28"),
      syntax("[\"a\x01\"]", "control character in string at offset 28"),
      syntax(nested(128), "recursion limit exceeded: more than 128 nested arrays or objects at offset 152"),
      // Well-formed values that are not byte arrays: only "bytes" is refused.
      value("[256]", "invalid value: integer `256`, expected u8"),
      value("[1,-1]", "invalid value: integer `-1`, expected u8"),
      value("[4294967296]", "invalid value: integer `4294967296`, expected u8"),
      value("[18446744073709551616]", "invalid type: floating point `1.8446744073709552e+19`, expected u8"),
      value("[1.5]", "invalid type: floating point `1.5`, expected u8"),
      value("[1.0]", "invalid type: floating point `1.0`, expected u8"),
      value("[1e2]", "invalid type: floating point `100.0`, expected u8"),
      value("[-0]", "invalid byte array"),
      value("[true]", "invalid type: boolean `true`, expected u8"),
      value("[null]", "invalid type: null, expected u8"),
      value("[\"a\"]", "invalid type: string \"a\", expected u8"),
      value("[[1]]", "invalid type: sequence, expected u8"),
      value("[{}]", "invalid type: map, expected u8"),
      value(nested(127), "invalid type: sequence, expected u8"),
      value("[1,256,1.5]", "invalid value: integer `256`, expected u8"),
      value("[1.5,256]", "invalid type: floating point `1.5`, expected u8"),
      value("null", "invalid type: null, expected a sequence"),
      value("5", "invalid type: integer `5`, expected a sequence"),
      value("\"AAE=\"", "invalid type: string \"AAE=\", expected a sequence"),
      value("{}", "invalid type: map, expected a sequence"),
  };
  for (const auto& c : cases) {
    const CallBody body = CallBody::json("{\"uploadId\":\"up\",\"bytes\":" + c.array + "}");
    const CallArgs args("append_media_chunk", body);  // holds views into the body
    const auto upload_id = args.text("uploadId");
    EXPECT_EQ(upload_id ? "" : upload_id.error(), c.first_error) << c.array;
    const auto decoded = args.bytes("bytes");
    EXPECT_EQ(decoded ? "" : decoded.error(), c.bytes_error) << c.array;
    if (decoded) EXPECT_EQ(std::vector<std::uint8_t>(decoded->begin(), decoded->end()), c.decoded) << c.array;
  }
}

TEST(ByteArrayArgument, EveryByteValueRoundTripsInAnyPlace) {
  std::string array = "[";
  std::vector<std::uint8_t> expected;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) {
      if (array.size() > 1) array += round == 1 ? " , " : ",";
      array += std::to_string(b);
      expected.push_back(static_cast<std::uint8_t>(b));
    }
  }
  array += "]";
  // The array first, last and between other arguments.
  for (const std::string& body : {"{\"bytes\":" + array + ",\"uploadId\":\"u\"}", "{\"uploadId\":\"u\",\"bytes\":" + array + "}",
                                  "{\"a\":[1,2],\"bytes\":" + array + ",\"b\":{\"c\":[3]}}"}) {
    const CallBody call = CallBody::json(body);
    const CallArgs args("append_media_chunk", call);
    const auto decoded = args.bytes("bytes");
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->begin(), decoded->end()), expected);
  }
  // A repeated key: the last one counts.
  const CallBody repeated = CallBody::json(R"({"bytes":[1,2],"bytes":[3]})");
  const CallArgs twice("append_media_chunk", repeated);
  const auto last = twice.bytes("bytes");
  ASSERT_TRUE(last) << last.error();
  EXPECT_EQ(std::vector<std::uint8_t>(last->begin(), last->end()), std::vector<std::uint8_t>{3});
}

}  // namespace
}  // namespace lumora
