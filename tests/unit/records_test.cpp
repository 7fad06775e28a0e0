/*
 * Tests that the record readers turn parsed JSON, either an object or a positional array, into a
 * record or an error text, and that record_json writes each record back in one fixed form.
 * round_trip joins the two steps, so every case is a single string comparison whether the reader
 * accepts or refuses. The last tests cover the JSON-text helpers: a stored text that parses whole
 * is written as its value with sorted keys, and any other text is written as a quoted string.
 */
#include <gtest/gtest.h>

#include "course/json_text.h"
#include "course/records.h"

namespace lumora {
namespace {

// Reads the parsed input with the given reader. On failure it returns "error: " followed by the
// reader's own message, so an accepted case and a refused case compare the same way against
// RecordCase::expected.
template <class Record>
std::string round_trip(Result<Record> (*reader)(const json&), const char* input) {
  auto record = reader(json::parse(input));
  if (!record) return "error: " + record.error();
  return record_json(*record);
}

struct RecordCase {
  const char* input;
  // The reader's message is compared word for word, so any change to a reader's error text must be
  // made here as well.
  const char* expected;  // the written JSON, or "error: " and the reader's text
};

TEST(Records, BlockReaderAndWriter) {
  // Rules these cases pin down. An absent ref is left out of the output, while "ref":"" is
  // written. props given as null stays null, and absent JSON-text fields default to {}. Object
  // keys are sorted on write at every level. A string field that parses whole as JSON, such as
  // "[1, 2]" or "42", is written as that value, while "hello" and "" stay strings. The 8-element
  // array form fills id through position.
  const RecordCase cases[] = {
      {R"({"pageId":"p","componentKey":"callout","position":0})",
       R"({"id":"","pageId":"p","subsectionId":null,"parentId":null,"slot":null,"componentKey":"callout",)"
       R"("position":0,"props":{},"progression":{},"xapiOverride":null,"animation":{}})"},
      {R"({"id":"b","pageId":"p","componentKey":"c","position":-5,"ref":"","props":null,"unknown":1})",
       R"({"id":"b","pageId":"p","subsectionId":null,"parentId":null,"slot":null,"componentKey":"c","ref":"",)"
       R"("position":-5,"props":null,"progression":{},"xapiOverride":null,"animation":{}})"},
      {R"({"id":"b","pageId":"p","componentKey":"c","position":1,"props":{"b":1,"a":{"d":2,"c":3}}})",
       R"({"id":"b","pageId":"p","subsectionId":null,"parentId":null,"slot":null,"componentKey":"c",)"
       R"("position":1,"props":{"a":{"c":3,"d":2},"b":1},"progression":{},"xapiOverride":null,"animation":{}})"},
      {R"({"id":"b","pageId":"p","componentKey":"c","position":1,"props":"hello","xapiOverride":"{\"a\":1}"})",
       R"({"id":"b","pageId":"p","subsectionId":null,"parentId":null,"slot":null,"componentKey":"c",)"
       R"("position":1,"props":"hello","progression":{},"xapiOverride":"{\"a\":1}","animation":{}})"},
      {R"({"id":"b","pageId":"p","componentKey":"c","position":1,"props":"[1, 2]","animation":"42"})",
       R"({"id":"b","pageId":"p","subsectionId":null,"parentId":null,"slot":null,"componentKey":"c",)"
       R"("position":1,"props":[1,2],"progression":{},"xapiOverride":null,"animation":42})"},
      {R"({"id":"b","pageId":"p","componentKey":"c","position":1,"props":""})",
       R"({"id":"b","pageId":"p","subsectionId":null,"parentId":null,"slot":null,"componentKey":"c",)"
       R"("position":1,"props":"","progression":{},"xapiOverride":null,"animation":{}})"},
      {R"(["b","p",null,null,null,"c","r",7])",
       R"({"id":"b","pageId":"p","subsectionId":null,"parentId":null,"slot":null,"componentKey":"c","ref":"r",)"
       R"("position":7,"props":{},"progression":{},"xapiOverride":null,"animation":{}})"},
      {R"(["b","p","s"])", "error: invalid length 5, expected struct Block with 12 elements"},
      {R"(["b","p",null,null,null,"c",null,1,{},{},null,{},"extra"])",
       "error: invalid length 13, expected fewer elements in array"},
      {R"({"id":"b","componentKey":"c","position":1})", "error: missing field `pageId`"},
      {R"({"id":"b","pageId":"p","position":1})", "error: missing field `componentKey`"},
      {R"({"id":"b","pageId":"p","componentKey":"c","position":3.0})",
       "error: invalid type: floating point `3.0`, expected i64"},
      {R"({"id":"b","pageId":"p","componentKey":"c","position":1,"slot":5})",
       "error: invalid type: integer `5`, expected a string"},
      {R"(7)", "error: invalid type: integer `7`, expected struct Block"},
      {R"(null)", "error: invalid type: null, expected struct Block"},
  };
  // Each case's input is streamed into the failure message, so a failing case can be found without
  // its index.
  for (const auto& c : cases) EXPECT_EQ(round_trip(&read_block, c.input), c.expected) << c.input;
}

// The project cases show that createdAt and updatedAt accept the full i64 range and refuse 2^63 as
// an invalid value. metadata keeps [] as given, while an absent h5pSettings is written as {}. The
// 4-element page array is accepted with coverImage null. The subsection cases show that a
// 7-element array is refused, and that settings keys are sorted while array order inside them is
// kept.
TEST(Records, ProjectPageSubsectionReadersAndWriters) {
  const RecordCase projects[] = {
      {R"({"id":"p","name":"N","createdAt":1,"updatedAt":2})",
       R"({"id":"p","name":"N","createdAt":1,"updatedAt":2,"metadata":{},"h5pSettings":{}})"},
      {R"({"id":"p","name":"N","createdAt":9223372036854775807,"updatedAt":-9223372036854775808,"metadata":[]})",
       R"({"id":"p","name":"N","createdAt":9223372036854775807,"updatedAt":-9223372036854775808,"metadata":[],)"
       R"("h5pSettings":{}})"},
      {R"({"id":"p","name":"N","createdAt":9223372036854775808,"updatedAt":0})",
       "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"(["p","N",1])", "error: invalid length 3, expected struct Project with 6 elements"},
  };
  for (const auto& c : projects) EXPECT_EQ(round_trip(&read_project, c.input), c.expected) << c.input;

  const RecordCase pages[] = {
      {R"(["g","p","T",4])", R"({"id":"g","projectId":"p","title":"T","position":4,"coverImage":null,"settings":{}})"},
      {R"(["g","p","T"])", "error: invalid length 3, expected struct Page with 7 elements"},
      {R"({"id":"g","projectId":"p","title":"T","position":4,"ref":"R","coverImage":"c.png"})",
       R"({"id":"g","projectId":"p","title":"T","position":4,"ref":"R","coverImage":"c.png","settings":{}})"},
      {R"({"projectId":"p","title":"T","position":4})", "error: missing field `id`"},
  };
  for (const auto& c : pages) EXPECT_EQ(round_trip(&read_page, c.input), c.expected) << c.input;

  const RecordCase subsections[] = {
      {R"({"id":"s","pageId":"g","title":"T","position":0,"settings":{"z":[true,1.5,"x"],"a":null}})",
       R"({"id":"s","pageId":"g","title":"T","position":0,"settings":{"a":null,"z":[true,1.5,"x"]}})"},
      {R"({"pageId":"g","title":"T","position":0})", "error: missing field `id`"},
      {R"(["s","g","T",0,null,{},1])", "error: invalid length 7, expected fewer elements in array"},
  };
  for (const auto& c : subsections) EXPECT_EQ(round_trip(&read_subsection, c.input), c.expected) << c.input;
}

// {"id":1} lacks projectId, title and position, yet the reported error is id's wrong type. The
// reader therefore checks the types of the fields present before it reports any missing field.
TEST(Records, TypeErrorsComeBeforeMissingFields) {
  auto page = read_page(json::parse(R"({"id":1})"));
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error(), "invalid type: integer `1`, expected a string");
}

// A stored text is written as its value only when the whole text parses. Surrounding whitespace is
// dropped and keys are sorted. Trailing text, as in "{\"a\":1} x", or a leading byte order mark
// makes the whole text go out as one quoted string.
TEST(JsonText, StoredTextsAndTheirWrittenValues) {
  using namespace std::string_view_literals;
  const std::pair<std::string_view, std::string_view> stored[] = {
      {"{\"b\":1,\"a\":2}", "{\"a\":2,\"b\":1}"},
      {"  [1, 2]\n", "[1,2]"},
      {"42", "42"},
      {"null", "null"},
      {"hello", "\"hello\""},
      {"", "\"\""},
      {"{\"a\":1} x", "\"{\\\"a\\\":1} x\""},
      {"\"quoted\"", "\"quoted\""},
      {"\xEF\xBB\xBF{}", "\"\xEF\xBB\xBF{}\""},  // a byte order mark is not whitespace
      // A NUL byte is no end of the text: what follows it keeps the text from parsing.
      {"7\0junk"sv, R"("7\u0000junk")"},
      {"42\0x"sv, R"("42\u0000x")"},
      {"[1]\0]"sv, R"("[1]\u0000]")"},
      {"{}\0"sv, R"("{}\u0000")"},
      {"\0"sv, R"("\u0000")"},
  };
  // json_quote shows NUL and other control bytes readably in the failure message.
  for (const auto& [text, written] : stored) EXPECT_EQ(json_text_value(text), written) << json_quote(text);

  // Nesting beyond the limit is not parsed: the text goes out as a string.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // 200 open brackets is past the nesting limit, so the output must equal the quoted text.
  EXPECT_EQ(json_text_value(deep), json_quote(deep));

  EXPECT_EQ(json_text_from_value(json::parse(R"({"b":1,"a":{"d":2.5,"c":"é"}})")),
            R"({"a":{"c":"é","d":2.5},"b":1})");
  // A JSON string value gives its contents as the text, without surrounding quotes, so a string
  // holding {"a":1} comes back as that object's text.
  EXPECT_EQ(json_text_from_value(json("{\"a\":1}")), "{\"a\":1}");
  // A default-constructed json is null and gives the text "null".
  EXPECT_EQ(json_text_from_value(json()), "null");
  EXPECT_EQ(empty_json_object(), "{}");
}

TEST(Records, EmptyListIsWrittenAsEmptyArray) {
  // An empty list is written as [], not as null or an empty text.
  EXPECT_EQ(records_json(std::vector<Page>{}), "[]");
}

}  // namespace
}  // namespace lumora
