#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "course/record_list_reader.h"
#include "util/json_scan.h"

namespace lumora {
namespace {

// Every field of a record as text, with absent optionals told apart from empty texts, so
// that two reads compare field by field (the written JSON would hide how a JSON-text was stored).
using Fields = std::vector<std::optional<std::string>>;

Fields fields(const Page& p) {
  return {p.id, p.project_id, p.title, std::to_string(p.position), p.ref, p.cover_image, p.settings};
}
Fields fields(const Subsection& s) {
  return {s.id, s.page_id, s.title, std::to_string(s.position), s.ref, s.settings};
}
Fields fields(const Block& b) {
  return {b.id,   b.page_id,   b.subsection_id, b.parent_id,   b.slot,          b.component_key,
          b.ref,  std::to_string(b.position), b.props, b.progression, b.xapi_override, b.animation};
}

// The list as each element parsed on its own and read by the record's JSON reader.
template <class Record>
Result<std::vector<Fields>> element_by_element(std::string_view array, Result<Record> (*reader)(const json&)) {
  std::vector<Fields> out;
  for (const auto element : json_array_elements(array)) {
    LUMORA_TRY(const json value, parse_json(element));
    LUMORA_TRY(const Record record, reader(value));
    out.push_back(fields(record));
  }
  return out;
}

template <class Record>
Result<std::vector<Fields>> from_text(std::string_view array, Result<std::vector<Record>> (*list_reader)(std::string_view)) {
  LUMORA_TRY(const auto records, list_reader(array));
  std::vector<Fields> out;
  for (const auto& record : records) out.push_back(fields(record));
  return out;
}

template <class Record>
void expect_same_as_element_reader(const std::vector<std::string>& arrays,
                                   Result<std::vector<Record>> (*list_reader)(std::string_view),
                                   Result<Record> (*reader)(const json&)) {
  for (const auto& array : arrays) {
    ASSERT_TRUE(scan_json_object(R"({"a":)" + array + "}")) << "not well formed: " << array;
    EXPECT_EQ(from_text(array, list_reader), element_by_element(array, reader)) << array;
  }
}

TEST(RecordListReader, BlocksAsTheElementReaderReadsThem) {
  const std::string minimal = R"("pageId":"p","componentKey":"c","position":1)";
  const std::vector<std::string> arrays = {
      "[]",
      " [ ] ",
      "[{" + minimal + "}]",
      // Every field, with blanks between all tokens.
      R"([ { "id" : "b1" , "pageId" : "p" , "subsectionId" : "s" , "parentId" : "b0" , "slot" : "" ,)"
      R"( "componentKey" : "k" , "ref" : "r" , "position" : -5 , "props" : { "b" : 1 , "a" : [ 1 , 2 ] } ,)"
      R"( "progression" : {"a":{"c":3,"d":2},"b":true} , "xapiOverride" : "go;" , "animation" : [1.50, null] } ])",
      // Optional texts null; JSON-text fields of every kind of value.
      R"([{"id":"b","pageId":"p","subsectionId":null,"parentId":null,"slot":null,"componentKey":"c","ref":null,)"
      R"("position":0,"props":null,"progression":"hello","xapiOverride":null,"animation":"[1, 2]"}])",
      "[{" + minimal + R"(,"props":42,"progression":-0.0,"animation":false}])",
      "[{" + minimal + R"(,"props":{"b":1,"b":2},"progression":{"":"","a\u00e9":"\u00e9"},"animation":1e2}])",
      "[{" + minimal + R"(,"props":{"t":"caf\u00c3\u00a9 \u20ac \ud83d\ude00 \"q\" \/ \\"},"progression":"\t"}])",
      // Escaped and non-ASCII texts, integers at both ends of the range, -0.
      R"([{"id":"\u00e9\n\"","pageId":"caf)" "\xC3\xA9" R"(","componentKey":"\ud83d\ude00","position":9223372036854775807},)"
      R"({"pageId":"p","componentKey":"c","position":-9223372036854775808},{"pageId":"p","componentKey":"c","position":-0}])",
      // Unknown keys of any value, an escaped key, a repeated key (the last one counts).
      "[{" + minimal + R"(,"extra":{"deep":[[[{"x":"\u0041"}]]],"n":1.5e3},"caf)" "\xC3\xA9" R"(":1}])",
      "[{" + minimal + R"(,"p\u0072ops":{"z":0,"a":1}}])",
      "[{" + minimal + R"(,"position":"x","position":7}])",
      // The array form.
      R"([["b","p",null,null,null,"c"],["b","p","s",null,null,"c","r",3,{"b":1,"a":2}]])",
      // Refused: missing and mistyped fields, numbers that are not 64-bit integers.
      R"([{"componentKey":"c","position":1}])",
      R"([{"pageId":"p","componentKey":"c"}])",
      R"([{"pageId":5,"componentKey":"c","position":1}])",
      "[{" + minimal + R"(,"id":null}])",
      "[{" + minimal + R"(,"subsectionId":5}])",
      "[{" + minimal + R"(,"xapiOverride":{}}])",
      R"([{"pageId":"p","componentKey":"c","position":3.0}])",
      R"([{"pageId":"p","componentKey":"c","position":1e2}])",
      R"([{"pageId":"p","componentKey":"c","position":9223372036854775808}])",
      R"([{"pageId":"p","componentKey":"c","position":-9223372036854775809}])",
      R"([{"pageId":"p","componentKey":"c","position":18446744073709551616}])",
      "[{" + minimal + "},5]",
      "[{" + minimal + "},null]",
      R"([{)" + minimal + R"(},"x"])",
      R"([["b","p",null]])",
      R"([["b","p",null,null,null,"c","r",3,{},{},null,{},13]])",
      // Refused by the parser inside an element that the call's scan let through.
      "[{" + minimal + R"(,"title":"bad )" "\xFF" R"("}])",
      "[{" + minimal + R"(,"props":{"t":")" "\xC3" R"("}}])",
      "[{" + minimal + R"(,"extra":"\ud800"}])",
      "[{" + minimal + R"(,"props":["\udc00x"]}])",
      "[{" + minimal + R"(,"extra":1e400}])",
      "[{" + minimal + R"(,"props":[-1e400]}])",
  };
  expect_same_as_element_reader(arrays, &read_block_list, &read_block);
}

TEST(RecordListReader, PagesAndSubsectionsAsTheElementReaderReadsThem) {
  expect_same_as_element_reader(
      {
          R"([{"id":"a","projectId":"p","title":"T","position":0,"ref":"","coverImage":"c.png","settings":{"b":[],"a":{}}},)"
          R"({"id":"b","projectId":"p","title":"","position":2,"ref":null,"coverImage":null,"settings":"{\"x\": 1}"}])",
          R"([{"id":"a","projectId":"p","title":"T","position":0}])",
          R"([["a","p","T",1],["a","p","T",1,"r",null,[3]]])",
          R"([{"projectId":"p","title":"T","position":0}])",
          R"([{"id":"a","projectId":"p","position":0}])",
          R"([{"id":"a","projectId":"p","title":"T","position":0,"coverImage":1}])",
          R"([["a","p","T"]])",
      },
      &read_page_list, &read_page);
  expect_same_as_element_reader(
      {
          R"([{"id":"s","pageId":"p","title":"T","position":4,"ref":"r","settings":{"showTitle":true}},)"
          R"({"id":"t","pageId":"p","title":"U","position":5,"settings":null}])",
          R"([{"id":"s","pageId":"p","title":"T","position":4.5}])",
          R"([{"id":"s","title":"T","position":4}])",
          R"([["s","p","T",1,null,{},0]])",
      },
      &read_subsection_list, &read_subsection);
}

}  // namespace
}  // namespace lumora
