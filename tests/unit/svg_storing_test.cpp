// SVG texts as the library stores them through both ways in: import_media with the whole
// file, and a chunked upload sent in three pieces. Both store the same text, or give the
// same refusal.

#include <gtest/gtest.h>

#include <string>

#include "media/media_store.h"
#include "media/svg_cleaning.h"
#include "support/test_env.h"

namespace lumora {
namespace {

using testing::byte_array;
using testing::read_test_file;

// The root start tag with the SVG and xlink namespaces, kept as a macro so that adjacent literals
// such as SVG_OPEN "<desc>" join into one literal inside the case tables.
#define SVG_OPEN "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"

// Turns a refusal reason into "refused: <reason>", so a stored text and a refusal compare as plain
// strings in one EXPECT_EQ.
std::string refused(std::string_view why) { return "refused: " + std::string(why); }

// A drawing `groups` groups deep, with one element inside the innermost: its elements
// nest groups + 2 levels deep.
std::string nested_groups(std::size_t groups, std::string_view inside = "<rect width=\"1\" height=\"1\"/>") {
  std::string text = SVG_OPEN;
  // For groups = 2 this builds SVG_OPEN<g><g>inside</g></g></svg>: the svg root, the two g
  // elements and the rect make four levels.
  for (std::size_t k = 0; k < groups; ++k) text += "<g>";
  text += inside;
  for (std::size_t k = 0; k < groups; ++k) text += "</g>";
  return text + "</svg>";
}

// One app per way in keeps the two stores apart, so each result comes from that path's own storing
// and not from an item the other path already left.
class SvgStoring : public ::testing::Test {
 protected:
  testing::TestApp imports;
  testing::TestApp uploads;

  // Answers the refusal text on failure; on success it reads the item id from the reply body and
  // returns that file from the media folder, so the test checks the bytes written to disk rather
  // than the reply.
  static std::string stored(testing::TestApp& app, const Answer& answer) {
    if (!answer.ok) return refused(answer.error);
    return read_test_file(media_dir(app.state().data_dir) / json::parse(answer.reply.body)["id"].get<std::string>());
  }

  std::string imported(std::string_view bytes) {
    const std::string args = json{{"kind", "image"}, {"filename", "a.svg"}, {"mimeType", "image/svg+xml"}}.dump();
    // args.substr(1) drops the opening brace of the dumped object, so its fields follow the
    // hand-written "bytes" member and the whole text forms one JSON object.
    return stored(imports, imports.call("import_media", "{\"bytes\":" + byte_array(bytes) + "," + args.substr(1)));
  }

  std::string uploaded(std::string_view bytes) {
    const std::string id = uploads.ok(
        "begin_media_upload", json{{"kind", "image"}, {"filename", "a.svg"}, {"mimeType", "image/svg+xml"}}.dump());
    // Splits into at most three pieces because piece exceeds a third of the size: 10 bytes give a
    // piece of 4 and chunks of 4, 4 and 2; empty input sends no chunk at all.
    const std::size_t piece = bytes.size() / 3 + 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      const Answer answer = uploads.call("append_media_chunk", "{\"uploadId\":\"" + id + "\",\"bytes\":" +
                                                                   byte_array(bytes.substr(at, piece)) + "}");
      // Refusals are expected only from finish_media_upload, so every append must succeed.
      EXPECT_TRUE(answer.ok) << answer.error;
    }
    return stored(uploads, uploads.call("finish_media_upload", json{{"uploadId", id}}.dump()));
  }

  void expect_stored(std::string_view name, std::string_view input, std::string_view expected) {
    EXPECT_EQ(imported(input), expected) << name << " through import_media";
    EXPECT_EQ(uploaded(input), expected) << name << " through a chunked upload";
  }
};

// A page reads "<![CDATA[" inside desc or title (where it reads HTML) as a comment that
// ends at the first ">", and what follows as markup: no stored text holds a CDATA section
// outside a style sheet.
TEST_F(SvgStoring, CdataIsStoredAsEscapedTextOutsideStyleSheets) {
  // In each stored text the section markers are gone and the section's <, > and & become &lt;,
  // &gt; and &amp;. Two adjacent sections joined by ]]]]><![CDATA[> store "]]&gt;", character
  // references inside a section become literal &amp; text rather than characters, and capital tag
  // names stay as sent. Only the style case keeps its section unchanged.
  const struct {
    std::string_view name;
    std::string_view input;
    std::string_view stored;
  } cases[] = {
      {"frame in desc",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
       "height=\"200\"><desc><![CDATA[ > <iframe src=\"javascript:alert(1)\"></iframe> ]]></desc></svg>",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
       "height=\"200\"><desc> &gt; &lt;iframe src=\"javascript:alert(1)\"&gt;&lt;/iframe&gt; </desc></svg>"},
      {"animated link in desc",
       SVG_OPEN "<desc><![CDATA[ > <svg><a><set attributeName=\"href\" to=\"javascript:alert(1)\"/>"
                "<rect width=\"9\" height=\"9\"/></a></svg> ]]></desc></svg>",
       SVG_OPEN "<desc> &gt; &lt;svg&gt;&lt;a&gt;&lt;set attributeName=\"href\" to=\"javascript:alert(1)\"/&gt;"
                "&lt;rect width=\"9\" height=\"9\"/&gt;&lt;/a&gt;&lt;/svg&gt; </desc></svg>"},
      {"nested sections",
       SVG_OPEN "<desc><![CDATA[ ]]]]><![CDATA[> <iframe src=\"javascript:alert(1)\"></iframe> ]]></desc></svg>",
       SVG_OPEN "<desc> ]]&gt; &lt;iframe src=\"javascript:alert(1)\"&gt;&lt;/iframe&gt; </desc></svg>"},
      {"capitals",
       SVG_OPEN "<TITLE><![CDATA[ > <IFRAME SRC=\"JAVASCRIPT:alert(1)\"></IFRAME> ]]></TITLE></svg>",
       SVG_OPEN "<TITLE> &gt; &lt;IFRAME SRC=\"JAVASCRIPT:alert(1)\"&gt;&lt;/IFRAME&gt; </TITLE></svg>"},
      {"character references",
       SVG_OPEN "<title><![CDATA[ > <iframe src=\"&#106;avascript&#x3A;alert(1)\"></iframe> ]]></title></svg>",
       SVG_OPEN "<title> &gt; &lt;iframe src=\"&amp;#106;avascript&amp;#x3A;alert(1)\"&gt;&lt;/iframe&gt; </title>"
                "</svg>"},
      {"text", SVG_OPEN "<text>a<![CDATA[ < b ]]></text></svg>", SVG_OPEN "<text>a &lt; b </text></svg>"},
      {"style sheet, kept as sent", SVG_OPEN "<style><![CDATA[ g > rect { fill: red } ]]></style></svg>",
       SVG_OPEN "<style><![CDATA[ g > rect { fill: red } ]]></style></svg>"},
  };
  for (const auto& c : cases) expect_stored(c.name, c.input, c.stored);
}

TEST_F(SvgStoring, DeepAndLongTextsAreStoredWithinTheBudgets) {
  // 12u << 20 is 12582912 bytes of text, which both ways in store whole and unchanged.
  const std::string long_text = SVG_OPEN "<text>" + std::string(12u << 20, 'x') + "</text></svg>";
  // Depth counts the svg root and the innermost element, so nested_groups(kMaxSvgDepth - 2) sits
  // exactly at the budget and one more group is refused with kSvgTooDeep. In the 900-group case
  // the <p/> is removed while its rect sibling is stored.
  const struct {
    std::string_view name;
    std::string input;
    std::string stored;
  } cases[] = {
      {"600 nested groups", nested_groups(600), nested_groups(600)},
      {"as deep as the budget", nested_groups(kMaxSvgDepth - 2), nested_groups(kMaxSvgDepth - 2)},
      {"a level deeper", nested_groups(kMaxSvgDepth - 1), refused(kSvgTooDeep)},
      {"deep and written out", nested_groups(900, "<p/><rect width=\"1\" height=\"1\"/>"), nested_groups(900)},
      {"12 MB of text", long_text, long_text},
  };
  for (const auto& c : cases) expect_stored(c.name, c.input, c.stored);
}

std::string stored_or_refusal(std::string_view input) {
  // Calls clean_svg directly, without an app: a set text means the input was accepted; otherwise
  // refusal holds the reason.
  SvgCleaning cleaning = clean_svg(input);
  return cleaning.text ? *cleaning.text : refused(cleaning.refusal);
}

TEST(SvgBudgets, LongValuesAreStoredAndTooLargeTextsRefusedNamingTheLimit) {
  // Each refusal message carries its limit as decimal digits, so changing a constant means
  // changing its message too.
  EXPECT_NE(kSvgTooDeep.find(std::to_string(kMaxSvgDepth)), std::string_view::npos);
  EXPECT_NE(kSvgTooLarge.find(std::to_string(kMaxSvgBytes)), std::string_view::npos);
  EXPECT_NE(kSvgCleanedTooLarge.find(std::to_string(kMaxSvgBytes)), std::string_view::npos);

  const std::string long_link = SVG_OPEN "<image width=\"1\" height=\"1\" href=\"data:image/png;base64," +
                                std::string(12u << 20, 'A') + "\"/></svg>";
  // A 12 MiB attribute value passes through unchanged.
  EXPECT_EQ(stored_or_refusal(long_link), long_link);
  // The input is one byte past kMaxSvgBytes and holds only spaces, yet the answer is kSvgTooLarge,
  // so the size refusal comes before any judgement of the content.
  EXPECT_EQ(stored_or_refusal(std::string(kMaxSvgBytes + 1, ' ')), refused(kSvgTooLarge));
}

}  // namespace
}  // namespace lumora
