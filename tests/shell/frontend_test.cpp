// The authoring front end end to end, in the real window under Xvfb: the driving script
// works the page's own controls, native file dialogs are answered in the window, builds go
// to a fake compilation service; each step is checked in the page's report and in the
// database the program wrote. Screenshots of the main screens are left in the build folder.

#include <gtest/gtest.h>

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

  const ProbeRun run = run_program({LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_frontend.js"}, home.path(),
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

}  // namespace
}  // namespace lumora::testing
