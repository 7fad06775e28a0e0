// The authoring front end end to end, in the real window under Xvfb: the driving script
// works the page's own controls, native file dialogs are answered in the window, builds go
// to a fake compilation service; each step is checked in the page's report and in the
// database the program wrote. Screenshots of the main screens are left in the build folder.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "shell/xvfb.h"
#include "support/fake_compiler.h"
#include "support/test_env.h"
#include "util/json.h"

namespace lumora::testing {
namespace {

// Every row of `sql`, each column as text ("NULL" for NULL).
std::vector<std::vector<std::string>> rows(const std::filesystem::path& db, const char* sql) {
  sqlite3* connection = nullptr;
  std::vector<std::vector<std::string>> result;
  if (sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << db;
    sqlite3_close(connection);
    return result;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(connection) << " in " << sql;
  }
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    auto& row = result.emplace_back();
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = sqlite3_column_text(statement, i);
      row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(connection);
  return result;
}

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FrontEnd, AnAuthorBuildsACourseInTheWindow) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  const std::filesystem::path output = LUMORA_FRONTEND_OUTPUT_DIR;
  std::filesystem::create_directories(output);
  for (const char* old : {"course.tessel5p", "course.png", "media.png", "build.png"}) std::filesystem::remove(output / old);

  FakeCompiler compiler(FakeCompiler::Limits{.max_connections = 8, .lifetime = std::chrono::seconds(150)});
  compiler.queue(FakeAnswer::package("PK h5p package"));
  compiler.queue(FakeAnswer::package("PK scorm package"));

  const ProbeRun run = run_program({LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js", LUMORA_SHELL_TEST_DIR "/drive_frontend.js"}, home.path(),
                                   {{"DISPLAY", x.display()}, {"LUMORA_COMPILER_URL", compiler.url()},
                                    {"LUMORA_PROBE_OUTPUT", output.string()}},
                                   false, std::chrono::seconds(110));
  ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
  const auto report_line = std::ranges::find_if(run.lines, [](const std::string& l) { return l.starts_with("{"); });
  ASSERT_NE(report_line, run.lines.end()) << ::testing::PrintToString(run.lines);
  const json report = json::parse(*report_line);
  ASSERT_FALSE(report.contains("driverFailed")) << report.dump(2);
  EXPECT_EQ(report["steps"].size(), 8u) << report.dump(2);

  // What the page showed. Author text stays text: the tags in the name are not markup.
  EXPECT_EQ(report["systemShown"], "linux");
  EXPECT_EQ(report["projectTitle"], "Onboarding <b>course</b>");
  EXPECT_EQ(report["projectListed"], "Onboarding <b>course</b>");
  EXPECT_EQ(report["pageTitle"], "Welcome");
  EXPECT_EQ(report["blocksAdded"], json::array({"lm-callout", "lm-question"}));
  EXPECT_EQ(report["blocksReordered"], json::array({"lm-question", "lm-callout"}));
  EXPECT_TRUE(report["brokenFeedback"].get<std::string>().starts_with("Not valid JSON")) << report["brokenFeedback"];
  EXPECT_EQ(report["saveDisabledWhileBroken"], true);
  EXPECT_EQ(report["fixedFeedback"], "Valid JSON");
  EXPECT_EQ(report["verifyStatus"], "1 of 2 block(s) have findings.");
  EXPECT_EQ(report["badges"], json::array({"✓", "1 finding(s)"}));
  ASSERT_EQ(report["editorFindings"].size(), 1u);
  EXPECT_TRUE(report["editorFindings"][0].get<std::string>().starts_with("/type")) << report["editorFindings"];
  EXPECT_EQ(report["mediaShown"], json::array({"dot.png"}));
  EXPECT_EQ(report["thumbnailSource"], "data:image/png;base64,");
  EXPECT_EQ(report["mediaLinked"], true);
  EXPECT_TRUE(report["archiveSaved"].get<std::string>().find("course.tessel5p") != std::string::npos);
  EXPECT_EQ(report["reopenedTitle"], "Onboarding <b>course</b>");
  EXPECT_EQ(report["reopenedBlocks"], json::array({"lm-question", "lm-callout"}));
  EXPECT_EQ(report["errorsShown"], json::array()) << report.dump(2);
  EXPECT_EQ(report["faults"], json::array()) << report.dump(2);

  // What the program stored.
  const auto db = home.path() / "data/com.brindlecove.lumorastudio/metadata.db";
  const auto projects = rows(db, "SELECT id, name FROM projects");
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0][1], "Onboarding <b>course</b>");
  EXPECT_EQ(rows(db, "SELECT title FROM pages"), (std::vector<std::vector<std::string>>{{"Welcome"}}));
  const auto blocks = rows(db, "SELECT component_key, props FROM blocks ORDER BY position");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0][0], "lm-question");
  EXPECT_EQ(blocks[1][0], "lm-callout");
  EXPECT_EQ(blocks[1][1], R"({"body":"Hello","type":"shout"})");
  const auto media = rows(db, "SELECT id, filename, kind FROM media");
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0][1], "dot.png");
  EXPECT_EQ(report["propsWithMedia"], "media://" + media[0][0]);
  EXPECT_NE(blocks[0][1].find("\"image\":\"media://" + media[0][0] + "\""), std::string::npos) << blocks[0][1];
  EXPECT_EQ(rows(db, "SELECT media_id FROM project_media"), (std::vector<std::vector<std::string>>{{media[0][0]}}));

  // The archive the front end composed: header lines, then the records.
  const std::string archive = file_text(output / "course.tessel5p");
  EXPECT_TRUE(archive.starts_with("----- Lumora Studio project -----\nformat: lumora-project/1\n")) << archive.substr(0, 200);
  EXPECT_NE(archive.find("\nsum: fnv1a32:"), std::string::npos);
  EXPECT_NE(archive.find("\n\n{\"project\":{\"id\":\"" + projects[0][0] + "\""), std::string::npos);
  EXPECT_NE(archive.find("\"mediaIds\":[\"" + media[0][0] + "\"]"), std::string::npos);

  // The two builds reached the service with the author's options, and their packages were written.
  const auto requests = compiler.requests();
  ASSERT_EQ(requests.size(), 2u);
  const json h5p = json::parse(requests[0].body);
  const json scorm = json::parse(requests[1].body);
  EXPECT_EQ(requests[0].path, "/v1/compile");
  EXPECT_EQ(h5p["format"], "h5p");
  EXPECT_EQ(h5p["blocks"].size(), 2u);
  EXPECT_EQ(scorm["format"], "scorm");
  EXPECT_EQ(scorm["version"], "2004");
  EXPECT_EQ(scorm["mastery_score"], 80);
  EXPECT_EQ(scorm["commit_on_complete"], true);
  EXPECT_EQ(file_text(report["h5pOutput"].get<std::string>()), "PK h5p package");
  EXPECT_EQ(file_text(report["scormOutput"].get<std::string>()), "PK scorm package");

  for (const char* screen : {"course.png", "media.png", "build.png"}) {
    EXPECT_GT(std::filesystem::file_size(output / screen), 1000u) << screen;
  }
}

// The SHA-256 of `bytes` as 64 lowercase hex digits, straight from OpenSSL.
std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

// The records of a project file: the JSON after the header's blank line.
json project_file_records(const std::string& text) {
  const auto blank = text.find("\n\n");
  return blank == std::string::npos ? json() : json::parse(text.substr(blank + 2));
}

TEST(FrontEnd, AnAuthorRestoresASnapshotUploadsAVideoAndExports) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  const std::filesystem::path output = std::filesystem::path(LUMORA_FRONTEND_OUTPUT_DIR) / "snapshots";
  std::filesystem::remove_all(output);
  std::filesystem::create_directories(output);

  const ProbeRun run = run_program({LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js", LUMORA_SHELL_TEST_DIR "/drive_snapshots.js"}, home.path(),
                                   {{"DISPLAY", x.display()}, {"LUMORA_PROBE_OUTPUT", output.string()}}, false,
                                   std::chrono::seconds(150));
  ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
  const auto report_line = std::ranges::find_if(run.lines, [](const std::string& l) { return l.starts_with("{"); });
  ASSERT_NE(report_line, run.lines.end()) << ::testing::PrintToString(run.lines);
  const json report = json::parse(*report_line);
  ASSERT_FALSE(report.contains("driverFailed")) << report.dump(2);
  EXPECT_EQ(report["errorsShown"], json::array()) << report.dump(2);
  EXPECT_EQ(report["faults"], json::array()) << report.dump(2);
  const auto data = home.path() / "data/com.brindlecove.lumorastudio";
  const auto db = data / "metadata.db";

  // The upload went in 512 KiB chunks: six steps of the caption, the bar full at the end.
  EXPECT_EQ(report["uploadLabels"],
            json::array({"Importing drill.mp4…", "Importing drill.mp4: 17%", "Importing drill.mp4: 33%",
                         "Importing drill.mp4: 50%", "Importing drill.mp4: 67%", "Importing drill.mp4: 83%",
                         "Importing drill.mp4: 100%", "Imported drill.mp4."}))
      << report["uploadLabels"];
  EXPECT_EQ(report["progress"], json({{"value", 3 * 1024 * 1024}, {"max", 3 * 1024 * 1024}, {"hidden", true}}));
  EXPECT_EQ(report["uploadLinked"], true);
  std::string expected_bytes(3 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < expected_bytes.size(); ++i) expected_bytes[i] = static_cast<char>((i * 31 + (i >> 11)) & 255);
  const auto media = rows(db, "SELECT id, kind, filename, mime_type, size_bytes, content_hash FROM media");
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0][1], "video");
  EXPECT_EQ(media[0][2], "drill.mp4");
  EXPECT_EQ(media[0][3], "video/mp4");
  EXPECT_EQ(media[0][4], std::to_string(expected_bytes.size()));
  EXPECT_EQ(media[0][5], sha256_hex(expected_bytes));
  EXPECT_TRUE(file_text(data / "media" / media[0][0]) == expected_bytes) << "the item file differs from the upload";

  // The snapshot as listed, and the course it held.
  const json& first = report["firstSnapshot"];
  EXPECT_EQ(first["note"], "Before the review");
  EXPECT_TRUE(first["sum"].get<std::string>().starts_with("fnv1a32:")) << first;
  EXPECT_EQ(first["created"].get<std::string>().size(), 24u) << first;  // ISO time, to the millisecond
  const json& snapshotted = report["snapshotted"];
  ASSERT_EQ(snapshotted.size(), 1u);
  ASSERT_EQ(snapshotted[0]["blocks"].size(), 1u);
  EXPECT_EQ(snapshotted[0]["title"], "Welcome");
  EXPECT_EQ(report["changed"].size(), 2u);
  EXPECT_EQ(report["changed"][0]["title"], "Welcome aboard");

  // Restored: the page shows the snapshot's course, and the database holds exactly its records.
  EXPECT_EQ(report["restored"], snapshotted);
  const json held = project_file_records(report["firstSnapshotText"].get<std::string>());
  const json exported = json::parse(file_text(output / "course.json"));
  for (const char* list : {"project", "pages", "subsections", "blocks", "mediaIds"}) {
    EXPECT_EQ(exported[list], held[list]) << list;
  }
  const std::string page_id = snapshotted[0]["id"];
  const std::string block_id = snapshotted[0]["blocks"][0]["id"];
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(rows(db, "SELECT id, title FROM pages"), (Rows{{page_id, "Welcome"}}));
  EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM subsections"), (Rows{{"0"}}));
  EXPECT_EQ(rows(db, "SELECT id, page_id, component_key, props FROM blocks"),
            (Rows{{block_id, page_id, "lm-callout", R"({"body":"Exits are marked green.","type":"info"})"}}));
  EXPECT_EQ(rows(db, "SELECT name FROM projects"), (Rows{{"Safety drill"}}));
  EXPECT_EQ(rows(db, "SELECT media_id FROM project_media"), (Rows{{media[0][0]}}));

  // Two snapshots listed newest first; the first one deleted, its file gone.
  ASSERT_EQ(report["bothSnapshots"].size(), 2u);
  EXPECT_EQ(report["bothSnapshots"][0]["note"], "After the restore");
  EXPECT_EQ(report["bothSnapshots"][1], first);
  ASSERT_EQ(report["afterDelete"].size(), 1u);
  EXPECT_EQ(report["afterDelete"][0], report["bothSnapshots"][0]);
  const std::filesystem::path first_file = first["path"].get<std::string>();
  EXPECT_EQ(first_file.parent_path(), data / "snapshots" / rows(db, "SELECT id FROM projects")[0][0]);
  EXPECT_FALSE(std::filesystem::exists(first_file));
  EXPECT_TRUE(std::filesystem::exists(report["afterDelete"][0]["path"].get<std::string>()));

  // The outline names the restored course.
  EXPECT_EQ(file_text(output / "outline.txt"), "Safety drill\n\n# Welcome\n  - lm-callout\n");
}

}  // namespace
}  // namespace lumora::testing
