#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/call_args.h"
#include "util/json.h"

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
                                  "{\"a\":[1,2],\"bytes\":" + array + ",\"b\":{\"c\":[3]}}",
                                  // after an array refused half-way, whose bytes must not stay
                                  "{\"a\":[1,2,3,256],\"bytes\":" + array + "}"}) {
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

// The bytes that the JSON reader finds in `array` when it is a byte array in every digit
// written, or nothing.
std::optional<std::vector<std::uint8_t>> reference_bytes(std::string_view array) {
  const auto value = parse_json(array);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (const auto& element : *value) {
    if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>()));
  }
  return out;
}

// Long arrays are decoded many elements at a time: one changed character anywhere in them,
// at every place relative to those steps, must be taken or refused exactly as the JSON
// reader would, and never decoded into other bytes.
TEST(ByteArrayArgument, LongArraysAreTakenExactlyWhenTheReaderTakesThem) {
  std::mt19937 random(13);
  std::string valid = "[";
  for (int i = 0; i < 300; ++i) {
    if (i != 0) valid += ',';
    valid += std::to_string(i % 7 == 0 ? 0 : random() % 256);
  }
  valid += "]";
  const std::string_view changes[] = {",", " ", "0", "9", "00", "-", ".", "e", "]", "[", "\"", "x", "256", "1000", ",,", "\n"};
  int refused = 0;
  for (std::size_t place = 1; place + 1 < valid.size(); ++place) {
    for (const auto change : changes) {
      for (const bool replace : {true, false}) {
        std::string array = valid;
        array.replace(place, replace ? 1 : 0, change);
        const CallBody body = CallBody::json("{\"bytes\":" + array + ",\"uploadId\":\"u\"}");
        const CallArgs args("append_media_chunk", body);
        const auto decoded = args.bytes("bytes");
        const auto expected = reference_bytes(array);
        ASSERT_EQ(decoded.has_value(), expected.has_value()) << array.substr(place > 8 ? place - 8 : 0, 24);
        if (expected) {
          ASSERT_EQ(std::vector<std::uint8_t>(decoded->begin(), decoded->end()), *expected) << array.substr(place, 16);
        } else {
          ++refused;
        }
      }
    }
  }
  EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace lumora
