/*
 * Drives the project commands through the fixture's app calls and checks both the JSON answers
 * and, through direct SQL, the stored rows: creation with default settings, listing by last
 * update, open of an unknown id, how update treats the times and settings it is sent, text holding
 * a NUL byte, update's field checks, and what delete removes. Several tests set timestamps by SQL
 * first so that the order or value they assert does not hinge on the clock's one-second steps.
 */
#include <regex>

#include "course_fixture.h"
#include "util/clock.h"

namespace lumora::testing {
namespace {

using ProjectCommands = CourseTest;

TEST_F(ProjectCommands, CreateAnswersTheNewProjectWithItsInitialSettings) {
  // Taken before the call, so createdAt >= before holds even if the second changes during
  // creation.
  const auto before = now_seconds();
  const std::string text = app.ok_text("create_project", R"({"name":""})");
  const json project = json::parse(text);

  // Matches a version-4 UUID layout: the third group starts with 4 and the fourth with 8, 9, a or
  // b.
  EXPECT_TRUE(std::regex_match(project["id"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(project["name"], "");
  EXPECT_GE(project["createdAt"].get<std::int64_t>(), before);
  EXPECT_EQ(project["createdAt"], project["updatedAt"]);
  // The answer's h5pSettings keys come back with baseColor first, unlike the stored text checked
  // below.
  EXPECT_NE(text.find(R"("metadata":{"author":"","description":"","moodleVersion":"4.4"})"), std::string::npos);
  EXPECT_NE(text.find(R"("h5pSettings":{"baseColor":"#4f8ef7","defaultTableOfContents":true,"progressIndicators":true})"),
            std::string::npos);
  // Stored exactly as the initial texts are written, not re-sorted.
  EXPECT_EQ(rows("SELECT metadata, h5p_settings FROM projects"),
            R"({"author":"","description":"","moodleVersion":"4.4"}|)"
            R"({"defaultTableOfContents":true,"progressIndicators":true,"baseColor":"#4f8ef7"}|)"
            "\n");
  // Opening the new id must give back exactly the object create answered.
  EXPECT_EQ(app.ok("open_project", json{{"projectId", project["id"]}}.dump()), project);
}

TEST_F(ProjectCommands, ListsMostRecentlyUpdatedFirst) {
  EXPECT_EQ(app.ok_text("list_projects", "{}"), "[]");
  const auto older = new_project("older");
  const auto newer = new_project("newer");
  // Fixed times 100 and 200 make the order certain even when both projects were created in the
  // same second.
  sql("UPDATE projects SET updated_at = 100 WHERE id = '" + older + "';"
      "UPDATE projects SET updated_at = 200 WHERE id = '" + newer + "'");
  EXPECT_EQ(app.ok("list_projects", "{}")[0]["id"], newer);

  json project = app.ok("open_project", json{{"projectId", older}}.dump());
  // Update stamps the current time, far above 200, so the older project moves to the front.
  app.ok("update_project", json{{"project", project}}.dump());
  const json listed = app.ok("list_projects", "{}");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], older);
}

TEST_F(ProjectCommands, OpenOfAnUnknownIdIsNotFound) {
  EXPECT_EQ(app.error("open_project", R"({"projectId":"nope"})"), "Project not found");
}

TEST_F(ProjectCommands, UpdateKeepsCreationTimeAndStampsNow) {
  const auto id = new_project();
  const auto created = scalar("SELECT created_at FROM projects");
  // Setting updated_at to 5 makes a fresh stamp distinguishable from the old value.
  sql("UPDATE projects SET updated_at = 5");
  const auto before = now_seconds();
  // The createdAt 0 and updatedAt 1 sent here are not stored; the answer is JSON null.
  EXPECT_EQ(app.ok_text("update_project",
                        json{{"project", {{"id", id}, {"name", "Renamed"}, {"createdAt", 0}, {"updatedAt", 1},
                                          {"h5pSettings", {{"b", 1}, {"a", 2}}}}}}
                            .dump()),
            "null");
  EXPECT_EQ(scalar("SELECT created_at FROM projects"), created);
  EXPECT_GE(scalar("SELECT updated_at FROM projects"), before);
  // A metadata key left out stores "{}" over the old text.
  EXPECT_EQ(rows("SELECT name, metadata, h5p_settings FROM projects"), "Renamed|{}|{\"a\":2,\"b\":1}|\n");
}

TEST_F(ProjectCommands, TextWithANulByteComesBackWholeAndSurvivesTheNextSave) {
  const auto id = new_project();
  json project = app.ok("open_project", json{{"projectId", id}}.dump());
  // The length argument keeps all six bytes; a plain C-string constructor would stop at the NUL.
  project["metadata"] = std::string("7\0junk", 6);
  app.ok("update_project", json{{"project", project}}.dump());
  // Two rounds show that saving what open returned keeps the NUL and the bytes after it each time.
  for (int save = 0; save < 2; ++save) {
    project = app.ok("open_project", json{{"projectId", id}}.dump());
    EXPECT_EQ(project["metadata"], std::string("7\0junk", 6));
    EXPECT_EQ(app.ok("list_projects", "{}")[0]["metadata"], project["metadata"]);
    app.ok("update_project", json{{"project", project}}.dump());
    // hex() shows all six stored bytes, the NUL included.
    EXPECT_EQ(rows("SELECT hex(metadata) FROM projects"), "37006A756E6B|\n");
  }
}

TEST_F(ProjectCommands, UpdateRefusesARecordWithoutItsTimesAndIgnoresUnknownIds) {
  const auto id = new_project();
  const auto stored = course_rows();
  // A record without createdAt is refused by field name, before any write.
  EXPECT_EQ(app.error("update_project", json{{"project", {{"id", id}, {"name", "x"}, {"updatedAt", 1}}}}.dump()),
            "invalid args `project` for command `update_project`: missing field `createdAt`");
  // An id with no project is answered null, not an error, and leaves every course row as it was.
  EXPECT_EQ(app.ok_text("update_project",
                        R"({"project":{"id":"nope","name":"x","createdAt":1,"updatedAt":1}})"),
            "null");
  EXPECT_EQ(course_rows(), stored);
}

TEST_F(ProjectCommands, DeleteTakesTheCourseButLeavesDraftsAndLibrary) {
  const auto id = new_project();
  const auto other = new_project("other");
  const auto page = new_page(id);
  const auto subsection = new_subsection(page);
  // The container block sits in a subsection; a second block nests inside it, so the delete has to
  // reach nested blocks too.
  const auto container = new_block(page, {{"subsectionId", subsection}})["id"].get<std::string>();
  new_block(page, {{"parentId", container}});
  new_page(other);
  sql("INSERT INTO media VALUES ('media-1','image','a.png','image/png',1,'h',NULL,NULL,1);"
      "INSERT INTO project_media VALUES ('" + id + "','media-1',1);"
      "INSERT INTO build_cache (project_id, built_at, output_path) VALUES ('" + id + "',1,'x')");
  // The learner draft refers to the container block of the project being deleted.
  app.ok("save_draft", json{{"req", {{"runId", "r"}, {"blockId", container}, {"code", "c"}}}}.dump());

  EXPECT_EQ(app.ok_text("delete_project", json{{"projectId", id}}.dump()), "null");
  // Counts after the delete: the project's pages, subsections, blocks, media links and build cache
  // go; the media row and the learner draft stay.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects"), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM pages"), 1);  // the other project's
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM subsections"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM blocks"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_media"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM build_cache"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM media"), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM learner_drafts"), 1);
  // Deleting an id that does not exist also answers null.
  EXPECT_EQ(app.ok_text("delete_project", R"({"projectId":"nope"})"), "null");
}

}  // namespace
}  // namespace lumora::testing
