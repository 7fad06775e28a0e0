/*
 * Exercises the media library commands through a TestApp: importing bytes into a file under the
 * media folder named by the item id, answering a repeated content with its first item, refusing an
 * import when the id belongs to other content or when a link sits at the file's name, cleaning
 * SVG, trimming folder names, storing external URLs, serving data URLs, deleting, and linking
 * items to projects. Each test builds its own TestApp, so the database and media folder start
 * empty. run_sql writes rows directly, bypassing the commands, to set up states the commands
 * themselves never produce. An item id is "media-" followed by the first sixteen hex digits of its
 * content hash, as the first test pins down.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "media/confine_path.h"
#include "media/media_store.h"
#include "media/svg_cleaning.h"
#include "support/test_env.h"
#include "util/base64.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// The contentHash reported for the bytes "abc". The id "media-ba7816bf8f01cfea" used throughout is
// its first sixteen digits with the prefix.
constexpr std::string_view kAbcHash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

using testing::byte_array;
using testing::read_test_file;

// Dumps the object holding kind, filename and mimeType, then inserts a "bytes" member right after
// the opening brace. The trailing comma is needed because the dumped members follow it. The bytes
// are written as the text byte_array gives for them.
std::string import_args(std::string_view bytes, std::string_view filename = "a.png",
                        std::string_view mime = "image/png") {
  return json{{"kind", "image"}, {"filename", filename}, {"mimeType", mime}}.dump().insert(1, "\"bytes\":" +
                                                                                                byte_array(bytes) + ",");
}

// ASSERT in a void helper returns only from the helper on failure; the calling test goes on, with
// the failure already recorded.
void run_sql(testing::TestApp& app, std::string_view sql) {
  auto connection = app.state().db->acquire();
  ASSERT_TRUE(connection);
  ASSERT_TRUE((*connection)->execute(sql)) << sql;
}

class MediaLibrary : public ::testing::Test {
 protected:
  testing::TestApp app;
  // Derived from the app's data directory, so the expected file paths follow wherever this TestApp
  // keeps its data.
  fs::path media() { return media_dir(app.state().data_dir); }
};

// The import answer must match the first listed item exactly, and the list text must carry its
// fields in this order. The file holds the raw bytes, not an encoding of them.
TEST_F(MediaLibrary, ImportStoresOneFileNamedByTheHash) {
  const json item = app.ok("import_media", import_args("abc"));
  EXPECT_EQ(item.dump(), json::parse(app.ok_text("list_media", "{}"))[0].dump());
  const std::string text = app.ok_text("list_media", "{}");
  EXPECT_TRUE(text.starts_with(R"([{"id":"media-ba7816bf8f01cfea","kind":"image","filename":"a.png",)"
                               R"("mimeType":"image/png","sizeBytes":3,"contentHash":")" +
                               std::string(kAbcHash) + R"(","createdAt":)"))
      << text;
  EXPECT_EQ(read_test_file(media() / "media-ba7816bf8f01cfea"), "abc");

  // Empty content is still imported: size 0, a zero-length file, and an id of the same form taken
  // from its own hash.
  const json empty = app.ok("import_media", import_args(""));
  EXPECT_EQ(empty["id"], "media-e3b0c44298fc1c14");
  EXPECT_EQ(empty["sizeBytes"], 0);
  EXPECT_EQ(fs::file_size(media() / "media-e3b0c44298fc1c14"), 0u);
}

// A second import of the same bytes under another filename and type returns the first item
// unchanged and adds no file. Once the file is removed, the same import writes it back, and the
// answer is still the first item.
TEST_F(MediaLibrary, DuplicateAnswersTheFirstItemAndRestoresAMissingFile) {
  const json first = app.ok("import_media", import_args("abc", "first.png"));
  const json again = app.ok("import_media", import_args("abc", "second.png", "image/x"));
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::distance(fs::directory_iterator(media()), {}), 1);

  fs::remove(media() / "media-ba7816bf8f01cfea");
  EXPECT_EQ(app.ok("import_media", import_args("abc", "third.png")), first);
  EXPECT_EQ(read_test_file(media() / "media-ba7816bf8f01cfea"), "abc");
}

// A row already holds the id "abc" would get, but with a different content_hash. The import is
// then refused with kMediaIdTaken, and no file is written.
TEST_F(MediaLibrary, RefusesAnIdHeldByAnotherContent) {
  run_sql(app, "INSERT INTO media VALUES ('media-ba7816bf8f01cfea', 'image', 'x', 'y', 1, 'ba7816bf8f01cfeaother', "
               "NULL, NULL, 1)");
  EXPECT_EQ(app.error("import_media", import_args("abc")), kMediaIdTaken);
  EXPECT_FALSE(fs::exists(media() / "media-ba7816bf8f01cfea"));
}

// A symlink already at the item's file name, pointing out of the media folder, makes the import
// fail with kPathOutside. The link's target is never created.
TEST_F(MediaLibrary, ItemFileIsNeverWrittenThroughALink) {
  testing::TempDir outside;
  fs::create_directories(media());
  fs::create_symlink(outside.path() / "target", media() / "media-ba7816bf8f01cfea");
  EXPECT_EQ(app.error("import_media", import_args("abc")), kPathOutside);
  EXPECT_FALSE(fs::exists(outside.path() / "target"));
}

// The .svg file is cleaned even though its type is sent as octet-stream. The script element and
// the onclick attribute are dropped, yet sizeBytes and the id come from the bytes as given. A
// second import under another name therefore yields the same id.
TEST_F(MediaLibrary, ImportedSvgIsCleanedButKeepsTheHashOfItsBytes) {
  const std::string svg = "<svg><script>x</script><g onclick=\"y\"/></svg>";
  const json item = app.ok("import_media", import_args(svg, "a.svg", "application/octet-stream"));
  EXPECT_EQ(read_test_file(media() / item["id"].get<std::string>()), "<svg><g/></svg>");
  EXPECT_EQ(item["sizeBytes"], svg.size());
  EXPECT_EQ(item["id"], json(app.ok("import_media", import_args(svg, "b.svg")))["id"]);

  // Bytes that cannot be read as SVG text are refused with kSvgNotReadable, and only the earlier
  // item's file stays in the folder.
  EXPECT_EQ(app.error("import_media", import_args("\xFF\xFE<\0s\0", "b.svg")), kSvgNotReadable);
  EXPECT_EQ(std::distance(fs::directory_iterator(media()), {}), 1);
}

// Leading and trailing white space is trimmed, including the ideographic, no-break and em spaces.
// A folder that is blank after trimming, empty, null or absent clears the folder, and list_media
// then leaves out the key.
TEST_F(MediaLibrary, FolderIsTrimmedOfUnicodeWhiteSpace) {
  const std::string id = app.ok("import_media", import_args("abc"))["id"];
  struct {
    std::string args;
    std::optional<std::string> folder;
  } cases[] = {
      {R"("folder":" \t Summer photos\n ")", "Summer photos"},
      {"\"folder\":\"\u3000\u00a0Ünïcode\u2003\"", "Ünïcode"},
      {R"("folder":" \r\n ")", std::nullopt},
      {R"("folder":"")", std::nullopt},
      {R"("folder":null)", std::nullopt},
      {R"("unused":1)", std::nullopt},
  };
  for (const auto& c : cases) {
    app.ok("set_media_folder", "{\"id\":\"" + id + "\"," + c.args + "}");
    const json item = app.ok("list_media", "{}")[0];
    EXPECT_EQ(item.contains("folder") ? std::optional<std::string>(item["folder"]) : std::nullopt, c.folder)
        << c.args;
  }
  // An unknown id still answers ok rather than an error.
  app.ok("set_media_folder", R"({"id":"media-unknown","folder":"x"})");
}

// An empty string is kept as the URL, while null removes it, so the key drops out of the listing.
TEST_F(MediaLibrary, ExternalUrlIsStoredAsGiven) {
  const std::string id = app.ok("import_media", import_args("abc"))["id"];
  app.ok("set_media_external_url", "{\"id\":\"" + id + "\",\"url\":\"\"}");
  EXPECT_EQ(app.ok("list_media", "{}")[0]["externalUrl"], "");
  app.ok("set_media_external_url", "{\"id\":\"" + id + "\",\"url\":null}");
  EXPECT_FALSE(app.ok("list_media", "{}")[0].contains("externalUrl"));
}

// The data URL carries the stored mime type and the base64 of the file, and is empty after the
// comma for empty content. A missing file or an unknown id answers JSON null, not an error.
TEST_F(MediaLibrary, DataUrlOfTheItemFile) {
  const std::string id = app.ok("import_media", import_args("<svg/>", "a.svg", "image/svg+xml"))["id"];
  EXPECT_EQ(app.ok("get_media_data_url", "{\"id\":\"" + id + "\"}"),
            "data:image/svg+xml;base64," + base64_encode(std::string_view("<svg/>")));
  const std::string empty = app.ok("import_media", import_args(""))["id"];
  EXPECT_EQ(app.ok("get_media_data_url", "{\"id\":\"" + empty + "\"}"), "data:image/png;base64,");

  fs::remove(media() / id);
  EXPECT_EQ(app.ok_text("get_media_data_url", "{\"id\":\"" + id + "\"}"), "null");
  EXPECT_EQ(app.ok_text("get_media_data_url", R"({"id":"media-unknown"})"), "null");
}

// Rows are inserted with ids that hold path parts, one of which resolves to the real item's file.
// Both get a null data URL, and deleting them answers ok. Neither the database file nor the real
// item file is touched.
TEST_F(MediaLibrary, IdThatIsNotOnePlainNameNamesNoFile) {
  app.ok("import_media", import_args("abc"));
  run_sql(app, "INSERT INTO media VALUES ('../metadata.db', 'image', 'x', 'y', 1, 'h1', NULL, NULL, 1)");
  run_sql(app, "INSERT INTO media VALUES ('sub/../media-ba7816bf8f01cfea', 'image', 'x', 'y', 1, 'h2', NULL, NULL, 1)");
  for (const char* id : {"../metadata.db", "sub/../media-ba7816bf8f01cfea"}) {
    EXPECT_EQ(app.ok_text("get_media_data_url", json{{"id", id}}.dump()), "null") << id;
    app.ok("delete_media", json{{"id", id}}.dump());
  }
  EXPECT_TRUE(fs::exists(app.state().db_path));
  EXPECT_TRUE(fs::exists(media() / "media-ba7816bf8f01cfea"));
}

// The first delete answers null and removes the file; the second finds no row and fails.
TEST_F(MediaLibrary, DeleteRemovesFileAndRowOnce) {
  const std::string args = "{\"id\":\"" + app.ok("import_media", import_args("abc"))["id"].get<std::string>() + "\"}";
  EXPECT_EQ(app.ok_text("delete_media", args), "null");
  EXPECT_FALSE(fs::exists(media() / "media-ba7816bf8f01cfea"));
  EXPECT_EQ(app.error("delete_media", args), "No such media item.");
}

// Adding the same item twice keeps its first link, and the list runs newest selection first. An
// unknown project lists empty, and linking into one fails on SQLite's foreign key check (code
// 787). Removing a link that does not exist answers ok. Deleting the project empties its list but
// keeps both media items.
TEST_F(MediaLibrary, ProjectSelection) {
  run_sql(app, "INSERT INTO projects (id, name, created_at, updated_at) VALUES ('p1', 'P', 1, 1)");
  const std::string a = app.ok("import_media", import_args("a"))["id"];
  const std::string b = app.ok("import_media", import_args("b"))["id"];
  const auto link = [&](std::string_view command, std::string_view project, std::string_view media) {
    return app.call(command, json{{"projectId", project}, {"mediaId", media}}.dump());
  };
  // Selections apart in time, so their order is defined.
  EXPECT_TRUE(link("add_project_media", "p1", a).ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  EXPECT_TRUE(link("add_project_media", "p1", b).ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  EXPECT_TRUE(link("add_project_media", "p1", a).ok);
  const json listed = app.ok("list_project_media", R"({"projectId":"p1"})");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], b);  // the first link of a is kept, so b is the newer selection
  EXPECT_EQ(app.ok("list_project_media", R"({"projectId":"nobody"})"), json::array());

  EXPECT_EQ(link("add_project_media", "nobody", a).error,
            "error returned from database: (code: 787) FOREIGN KEY constraint failed");
  EXPECT_TRUE(link("remove_project_media", "p1", b).ok);
  EXPECT_TRUE(link("remove_project_media", "p1", "media-unknown").ok);
  EXPECT_EQ(app.ok("list_project_media", R"({"projectId":"p1"})").size(), 1u);

  run_sql(app, "DELETE FROM projects WHERE id = 'p1'");
  EXPECT_EQ(app.ok("list_project_media", R"({"projectId":"p1"})"), json::array());
  EXPECT_EQ(app.ok("list_media", "{}").size(), 2u);
}

}  // namespace
}  // namespace lumora
