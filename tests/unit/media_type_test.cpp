/*
 * Tests the rule for which media type strings the library stores and serves. A type is accepted as
 * type/subtype made of token characters, with optional name=value parameters made of tokens, and
 * with no blanks, quotes, commas, percent escapes or markup. is_library_media_type checks the
 * rule, and data_url_media_type passes an accepted type through unchanged and turns any other into
 * application/octet-stream. The import and begin-upload commands refuse a failing type outright,
 * while rows written directly with such a type are still served, and inlined into compiled
 * courses, under octet-stream. The kAccepted and kRefused tables feed both the function tests and
 * the command tests.
 */
#include <gtest/gtest.h>

#include "build_fixture.h"
#include "db/sqlite.h"
#include "media/data_url.h"
#include "media/media_store.h"
#include "media/media_type.h"
#include "support/test_env.h"
#include "util/base64.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

using testing::byte_array;

// A type whose comma would end a data URL's header and carry markup into its body. It is used both
// as a refused input and as the type of directly written rows.
constexpr std::string_view kIssuedType =
    "image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' onload='alert(1)'><!--";
constexpr std::string_view kCleanSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";

// name labels each case in the failure output; type is the string under test.
struct TypeCase {
  const char* name;
  std::string_view type;
};

// The empty type is accepted, and every accepted type must come back unchanged, letter case
// included, as the first test checks.
const TypeCase kAccepted[] = {
    {"empty, as a file picker gives it", ""},
    {"plain", "image/png"},
    {"structured suffix", "image/svg+xml"},
    {"upper case", "IMAGE/SVG+XML"},
    {"vendor tree", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"one parameter", "text/plain;charset=utf-8"},
    {"two parameters", "video/mp4;codecs=avc1.42E01E;profiles=isom"},
    {"other signs", "x!$*^_|~/y;n=v~"},
};

// Each case breaks the rule in the one way its name gives, so a failure points to a single
// feature.
const TypeCase kRefused[] = {
    {"the markup of a data URL's body", kIssuedType},
    {"a comma", "image/png,"},
    {"a comma in a parameter", "text/plain;charset=utf-8,x"},
    {"a markup sign", "image/<svg"},
    {"markup alone", "<svg onload=alert(1)>"},
    {"a blank after the separator", "text/plain; charset=utf-8"},
    {"a blank before the separator", "text/plain ;charset=utf-8"},
    {"a blank inside", "image /png"},
    {"a leading blank", " image/png"},
    {"a trailing blank", "image/png "},
    {"a tab", "image/png\t"},
    {"a line break", "image/png\n"},
    {"a control character", "image/png\x01"},
    {"a delete character", "image/png\x7f"},
    {"a quoted parameter", "text/plain;charset=\"utf-8\""},
    {"a quoted parameter with a comma", "video/mp4;codecs=\"avc1, mp4a\""},
    {"an apostrophe", "text/plain;charset='utf-8'"},
    {"a backtick", "text/plain;charset=`x`"},
    {"a percent escape", "image/svg+xml;a=%2C%3Csvg%3E"},
    {"a fragment sign", "image/png#x"},
    {"a character reference", "image/png;a=&lt;"},
    {"no subtype", "image"},
    {"an empty subtype", "image/"},
    {"an empty type", "/png"},
    {"two slashes", "image/png/x"},
    {"an empty parameter at the end", "image/png;"},
    {"an empty parameter inside", "image/png;;a=b"},
    {"a parameter without a value", "image/png;base64"},
    {"a parameter without a name", "image/png;=b"},
    {"a parameter with an empty value", "image/png;a="},
    {"two equals signs", "image/png;a=b=c"},
    {"a slash in a parameter", "image/png;a=b/c"},
    {"a letter outside ASCII", "image/pn\xC3\xA9"},
};

TEST(MediaTypeRule, TakesTypeSubtypeAndTokenParametersOnly) {
  for (const auto& c : kAccepted) {
    EXPECT_TRUE(is_library_media_type(c.type)) << c.name;
    EXPECT_EQ(data_url_media_type(c.type), c.type) << c.name;
  }
  for (const auto& c : kRefused) {
    EXPECT_FALSE(is_library_media_type(c.type)) << c.name;
    EXPECT_EQ(data_url_media_type(c.type), "application/octet-stream") << c.name;
  }
}

// The type goes between "data:" and ";base64," exactly as given, even when empty. Only a type the
// rule refuses is replaced, as the last case shows. "abc" encodes to "YWJj".
TEST(MediaTypeRule, DataUrlCarriesTheServedType) {
  EXPECT_EQ(data_url("image/png", "abc"), "data:image/png;base64,YWJj");
  EXPECT_EQ(data_url("", "abc"), "data:;base64,YWJj");
  EXPECT_EQ(data_url("image/png", ""), "data:image/png;base64,");
  EXPECT_EQ(data_url(kIssuedType, kCleanSvg), "data:application/octet-stream;base64," + base64_encode(kCleanSvg));
}

// Yields 0 for a folder that does not exist yet, so tests need not create the media or spool
// folders first.
std::size_t entries(const fs::path& folder) {
  return fs::exists(folder) ? static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})) : 0;
}

class MediaTypeCommands : public ::testing::Test {
 protected:
  // Builds the arguments the same way as import_args, inserting the bytes member right after the
  // opening brace of the dumped object.
  Answer import(std::string_view type, std::string_view bytes) {
    return app.call("import_media", json{{"kind", "image"}, {"filename", "a.svg"}, {"mimeType", type}}.dump().insert(
                                        1, "\"bytes\":" + byte_array(bytes) + ","));
  }
  // Starting an upload takes no bytes; the type is checked at this step.
  Answer begin(std::string_view type) {
    return app.call("begin_media_upload", json{{"kind", "image"}, {"filename", "a.svg"}, {"mimeType", type}}.dump());
  }

  testing::TestApp app;
};

// Every refused type fails both commands, each with its own message. Afterwards there is no listed
// item, no media file and no spool entry.
TEST_F(MediaTypeCommands, RefusedTypeLeavesNoItemFileOrUpload) {
  for (const auto& c : kRefused) {
    EXPECT_EQ(import(c.type, kCleanSvg).error, kMediaTypeNotStored) << c.name;
    EXPECT_EQ(begin(c.type).error, kMediaTypeUploadNotBegun) << c.name;
  }
  EXPECT_EQ(app.ok("list_media", "{}"), json::array());
  EXPECT_EQ(entries(media_dir(app.state().data_dir)), 0u);
  EXPECT_EQ(entries(spool_dir(app.state().data_dir)), 0u);
}

TEST_F(MediaTypeCommands, AcceptedTypeIsStoredAndServedAsGiven) {
  int n = 0;
  for (const auto& c : kAccepted) {
    // A distinct picture each time, as equal contents would answer the first item.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(++n) + "\"/>";
    const Answer imported = import(c.type, svg);
    ASSERT_TRUE(imported.ok) << c.name << ": " << imported.error;
    const json item = json::parse(imported.reply.body);
    EXPECT_EQ(item["mimeType"], c.type) << c.name;
    EXPECT_EQ(app.ok("get_media_data_url", json{{"id", item["id"]}}.dump()),
              "data:" + std::string(c.type) + ";base64," + base64_encode(svg))
        << c.name;

    const Answer begun = begin(c.type);
    ASSERT_TRUE(begun.ok) << c.name << ": " << begun.error;
    // The upload id is the whole reply body. Aborting it means each case begins its upload fresh.
    app.ok("abort_media_upload", json{{"uploadId", json::parse(begun.reply.body)}}.dump());
  }
}

// A row written before the rule held, straight into the database file.
void store_row_with_type(AppState& state, const std::string& id, std::string_view type, std::string_view bytes) {
  // Opens its own connection straight to the database file, outside the app's pool. It binds the
  // id, the type, the size and a hash made from the id, so two rows never share a content hash. It
  // then writes the bytes as the item file.
  auto connection = db::Connection::open({.file = state.db_path});
  ASSERT_TRUE(connection) << connection.error();
  auto statement = (*connection)->prepare(
      "INSERT INTO media (id, kind, filename, mime_type, size_bytes, content_hash, created_at) "
      "VALUES (?, 'image', 'old.svg', ?, ?, ?, 1)");
  ASSERT_TRUE(statement) << statement.error();
  const auto done = statement->bind_all(id, type, static_cast<std::int64_t>(bytes.size()), "hash-of-" + id).run();
  ASSERT_TRUE(done) << done.error();
  fs::create_directories(media_dir(state.data_dir));
  testing::write_test_file(media_dir(state.data_dir) / id, bytes);
}

// The data URL swaps the stored markup type for octet-stream, while the file content is served
// unchanged.
TEST_F(MediaTypeCommands, RowStoredEarlierWithAMarkupTypeIsServedAsOctetStream) {
  store_row_with_type(app.state(), "media-old", kIssuedType, kCleanSvg);
  EXPECT_EQ(app.ok("get_media_data_url", R"({"id":"media-old"})"),
            "data:application/octet-stream;base64," + base64_encode(kCleanSvg));
  EXPECT_EQ(app.ok("list_media", "{}")[0]["mimeType"], kIssuedType);  // the row itself is left as it was
}

class MediaTypeInCompileRequest : public testing::BuildTest {};

TEST_F(MediaTypeInCompileRequest, RowStoredEarlierWithAMarkupTypeIsInlinedAsOctetStream) {
  add_project();
  add_block(0, R"({"old":"media://media-old","new":"media://media-new"})");
  store_row_with_type(app.state(), "media-old", kIssuedType, kCleanSvg);
  store_row_with_type(app.state(), "media-new", "image/svg+xml", kCleanSvg);
  const std::string body = compiled_body();
  const std::string encoded = base64_encode(kCleanSvg);
  EXPECT_NE(body.find(R"("new":"data:image/svg+xml;base64,)" + encoded + "\""), std::string::npos) << body;
  EXPECT_NE(body.find(R"("old":"data:application/octet-stream;base64,)" + encoded + "\""), std::string::npos) << body;
  EXPECT_EQ(body.find("onload"), std::string::npos) << body;
}

}  // namespace
}  // namespace lumora
