#include <gtest/gtest.h>

#include <fstream>

#include "build/media_refs.h"
#include "unit/build_fixture.h"

namespace lumora::testing {
namespace {

TEST_F(BuildTest, SendsTheCourseByteForByteWithItsImageInlined) {
  rows.add(Project{.id = "p1", .name = "Intro Course", .created_at = 100, .updated_at = 200,
                   .metadata = R"({"b":1,"a":2})", .h5p_settings = "not json"});
  rows.add(Page{.id = "pg1", .project_id = "p1", .title = "Start", .position = 0, .ref = "start",
                .cover_image = "media://media-aaaa"});
  rows.add(Page{.id = "pg0", .project_id = "p1", .title = "Late", .position = 5, .settings = R"({"x":"media://media-aaaa"})"});
  rows.add(Subsection{.id = "s1", .page_id = "pg1", .title = "Part", .settings = R"({"z":[1,2],"a":null})"});
  rows.add(Block{.id = "b1", .page_id = "pg1", .subsection_id = "s1", .component_key = "image", .ref = "",
                 .position = 0, .props = R"({"src":"media://media-aaaa","caption":"Ünïcode ✓","n":1.5})"});
  rows.add(Block{.id = "b2", .page_id = "pg1", .subsection_id = "s1", .parent_id = "b1", .slot = "body",
                 .component_key = "text", .position = 1, .props = "abc", .xapi_override = "emit('x');"});
  rows.add(Block{.id = "b3", .page_id = "pg0", .component_key = "text", .position = 0,
                 .props = R"({"again":["media://media-aaaa"]})"});
  rows.add_media("media-aaaa", "image", "image/png", "PNGDATA");

  EXPECT_EQ(compiled_body(),
            R"({"format":"h5p","version":null,"mastery_score":null,"commit_on_complete":null,)"
            R"("project":{"createdAt":100,"h5pSettings":"not json","id":"p1","metadata":{"a":2,"b":1},)"
            R"("name":"Intro Course","updatedAt":200},)"
            R"("pages":[{"coverImage":"media://media-aaaa","id":"pg1","position":0,"projectId":"p1","ref":"start",)"
            R"("settings":{},"title":"Start"},)"
            R"({"coverImage":null,"id":"pg0","position":5,"projectId":"p1","settings":{"x":"media://media-aaaa"},)"
            R"("title":"Late"}],)"
            R"("subsections":[{"id":"s1","pageId":"pg1","position":0,"settings":{"a":null,"z":[1,2]},"title":"Part"}],)"
            R"("blocks":[{"animation":{},"componentKey":"image","id":"b1","pageId":"pg1","parentId":null,"position":0,)"
            R"("progression":{},"props":{"caption":"Ünïcode ✓","n":1.5,"src":"data:image/png;base64,UE5HREFUQQ=="},)"
            R"("ref":"","slot":null,"subsectionId":"s1","xapiOverride":null},)"
            R"({"animation":{},"componentKey":"text","id":"b2","pageId":"pg1","parentId":"b1","position":1,)"
            R"("progression":{},"props":"abc","slot":"body","subsectionId":"s1","xapiOverride":"emit('x');"},)"
            R"({"animation":{},"componentKey":"text","id":"b3","pageId":"pg0","parentId":null,"position":0,)"
            R"("progression":{},"props":{"again":["data:image/png;base64,UE5HREFUQQ=="]},"slot":null,)"
            R"("subsectionId":null,"xapiOverride":null}]})");

  // The fake service records each request it receives; the first one is the compile call made by
  // compiled_body above.
  const auto request = service.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/v1/compile");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.header("user-agent"), "Lumora-Studio/1.0.0");
}

TEST_F(BuildTest, AProjectWithoutPagesSendsEmptyLists) {
  rows.add(Project{.id = "p1", .name = "Empty"});
  const std::string body = compiled_body();
  // Even with no pages, the three lists are still sent, empty and in their fixed order at the end
  // of the body.
  EXPECT_TRUE(body.ends_with(R"(,"pages":[],"subsections":[],"blocks":[]})")) << body;
}

TEST_F(BuildTest, PropsWithANulByteAreSentAsTheirWholeText) {
  add_project();
  const std::string props("42\0x", 4);
  add_block(0, props);
  const std::string body = compiled_body();
  EXPECT_NE(body.find(R"("props":"42\u0000x")"), std::string::npos) << body.substr(0, 300);
}

TEST_F(BuildTest, PropsNestedBeyondTheInputLimitAreSentAsTheirText) {
  add_project();
  const std::string deep = std::string(200, '[') + "\"media://m\"" + std::string(200, ']');
  add_block(0, deep);
  const std::string body = compiled_body();
  EXPECT_NE(body.find(R"("props":)" + json_quote(deep)), std::string::npos) << body.substr(0, 300);
}

TEST(MediaRefs, OnlyStringsThatBeginWithTheSchemeCount) {
  json value = json::parse(R"({
    "media://key": "MEDIA://upper",
    "list": ["media://b", " media://space", "see media://later", "media://", 7, null, true],
    "nested": {"deep": [{"x": "media://a"}, "media://b"]}
  })");
  MediaIdSet ids;
  collect_media_refs(value, ids);
  EXPECT_EQ(ids, (MediaIdSet{"", "a", "b"}));

  inline_media_refs(value, MediaMap{{"b", "data:B"}, {"", "data:empty"}});
  EXPECT_EQ(dump_json(value),
            R"({"list":["data:B"," media://space","see media://later","data:empty",7,null,true],)"
            R"("media://key":"MEDIA://upper","nested":{"deep":[{"x":"media://a"},"data:B"]}})");
}

TEST(MediaRefs, WalksAnyDepthWithoutRecursion) {
  json value = "media://x";
  // Wraps the string in 100000 nested one-element arrays, which would overflow the stack if
  // collect_media_refs or inline_media_refs recursed per level.
  for (int i = 0; i < 100000; ++i) value = json::array({std::move(value)});
  MediaIdSet ids;
  collect_media_refs(value, ids);
  EXPECT_EQ(ids, MediaIdSet{"x"});
  inline_media_refs(value, MediaMap{{"x", "y"}});
  const json* inner = &value;
  while (inner->is_array()) inner = &inner->at(0);
  EXPECT_EQ(*inner, "y");
  // nlohmann's destructor flattens deep values itself, so dropping `value` is safe too.
}

TEST_F(BuildTest, EveryReferenceToOneImageGetsTheSameDataUrl) {
  add_project();
  // The image is referenced three times: twice in one block and once in another.
  add_block(0, R"({"a":"media://m1","b":"media://m1"})");
  add_block(1, R"(["media://m1"])");
  rows.add_media("m1", "image", "image/gif", "GIF89a");
  const std::string body = compiled_body();
  std::size_t count = 0;
  // Counts every occurrence of the data URL prefix built from the stored bytes. A count of 3 means
  // each reference was replaced with the same URL.
  for (auto at = body.find("data:image/gif;base64,R0lGODlh"); at != std::string::npos;
       at = body.find("data:image/gif;base64,R0lGODlh", at + 1))
    ++count;
  EXPECT_EQ(count, 3u);
}

TEST_F(BuildTest, VideosAreLeftAsReferencesWithOneWarningEach) {
  add_project();
  // v1 is referenced twice but warned about once. v2, whose kind is "Video", is not treated as a
  // video.
  add_block(0, R"({"a":"media://v1","b":"media://v1","c":"media://v2"})");
  rows.add_media("v1", "video", "video/mp4", "MP4", "clip.mp4");
  rows.add_media("v2", "Video", "video/mp4", "MP4");  // only exactly "video" counts
  ::testing::internal::CaptureStderr();
  const std::string body = compiled_body();
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  // The warning names the video by its filename. v2 would get no warning even if it were a video,
  // because it has no filename.
  EXPECT_EQ(warnings,
            "warning: the library video \"clip.mp4\" will not play in the exported package."
            "                      Point the block at an external stream URL to make it playable.\n");
  // v1 keeps both of its references. v2 is inlined as a data URL like any other media.
  EXPECT_NE(body.find(R"("a":"media://v1","b":"media://v1","c":"data:video/mp4;base64,TVA0")"), std::string::npos)
      << body;
}

TEST_F(BuildTest, RefusesACourseWhoseImagesCannotBeFound) {
  struct Case {
    std::string label;
    std::string props;
    std::string expected;
  };
  // When several images are missing, the smaller id is reported. The empty id gives empty
  // parentheses. Ids containing a separator, or that are ".", are refused by name, as is a file
  // that resolves outside the media folder. A row whose file is absent reports the operating
  // system's error text.
  const std::vector<Case> cases = {
      {"no project", "", "Project not found"},
      {"empty id", R"(["media://"])",
       "A referenced library image () is missing. Re-add it in the media library."},
      {"smaller id first", R"(["media://zz-missing","media://aa-missing"])",
       "A referenced library image (aa-missing) is missing. Re-add it in the media library."},
      {"id with a separator", R"(["media://../secret"])", "Library image ../secret is not where it should be."},
      {"id that is a dot", R"(["media://."])", "Library image . is not where it should be."},
      {"file that leads outside", R"(["media://link"])", "Library image link is not where it should be."},
      {"file missing", R"(["media://gone"])",
       "Reading library image gone: No such file or directory (os error 2)"},
  };
  // These rows are added without bytes, so whether a file exists for them depends only on the
  // files created below.
  rows.add_media("../secret", "image", "image/png", std::nullopt);
  rows.add_media(".", "image", "image/png", std::nullopt);
  rows.add_media("gone", "image", "image/png", std::nullopt);
  std::filesystem::create_directories(app.state().data_dir / "media");
  // The link target lives in the data folder itself, outside the media folder, so that following
  // the link leaves the folder.
  std::ofstream(app.state().data_dir / "secret") << "outside";
  rows.add_media("link", "image", "image/png", std::nullopt);
  std::filesystem::create_symlink(app.state().data_dir / "secret", app.state().data_dir / "media" / "link");
  add_project();
  for (const auto& c : cases) {
    // The "no project" case adds no block and asks for an unknown project id instead.
    if (!c.props.empty()) add_block(0, c.props);
    const std::string id = c.props.empty() ? "nothing" : "p1";
    EXPECT_EQ(app.error("compile_project", R"({"projectId":")" + id + "\"}"), c.expected) << c.label;
    // Clears the blocks so that each case sees only its own reference.
    app.state().db->acquire().value()->execute("DELETE FROM blocks").value();
  }
  // Every case fails before the exchange, so the service got no request and no package was
  // written.
  EXPECT_TRUE(service.requests().empty());
  EXPECT_TRUE(output_files().empty());
}

}  // namespace
}  // namespace lumora::testing
