/*
 * Tests the page and subsection commands through the CourseTest helpers, which create projects,
 * pages, subsections and blocks and read tables with sql, scalar and rows. It covers what position
 * new rows take, refusal of unknown parents by the foreign key check, concurrent creates, what an
 * update writes, and what a delete takes with it or hands back.
 */
#include <thread>
#include <vector>

#include "course_fixture.h"

namespace lumora::testing {
namespace {

using PageCommands = CourseTest;
using SubsectionCommands = CourseTest;

// Listing an empty or unknown project gives "[]", and a new page is written with its default
// settings. After the page at 0 is deleted, pages remain at 1 and 2, so the next page is placed at
// 2, beside the page already there.
TEST_F(PageCommands, NewPagesTakeTheCountAsPosition) {
  const auto project = new_project();
  EXPECT_EQ(app.ok_text("list_pages", json{{"projectId", project}}.dump()), "[]");
  EXPECT_EQ(app.ok_text("list_pages", R"({"projectId":"nope"})"), "[]");

  const std::string first = app.ok_text("create_page", json{{"projectId", project}, {"title", ""}}.dump());
  const json page = json::parse(first);
  EXPECT_EQ(first, R"({"id":")" + page["id"].get<std::string>() + R"(","projectId":")" + project +
                       R"(","title":"","position":0,"coverImage":null,)"
                       R"("settings":{"completionCriteria":"all_blocks","showInToc":true}})");
  new_page(project);
  new_page(project);
  app.ok("delete_page", json{{"pageId", page["id"]}}.dump());
  // Two pages are left, at 1 and 2: the count, not the highest position, decides.
  EXPECT_EQ(app.ok("list_pages", json{{"projectId", project}}.dump()).size(), 2u);
  const json added = app.ok("create_page", json{{"projectId", project}, {"title", "t"}}.dump());
  EXPECT_EQ(added["position"], 2);
}

// The foreign key check fails the insert, and no page row remains.
TEST_F(PageCommands, CreateInAnUnknownProjectStoresNothing) {
  EXPECT_EQ(app.error("create_page", R"({"projectId":"nope","title":"t"})"),
            "error returned from database: (code: 787) FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM pages"), 0);
}

// Sixteen threads create at once, yet the positions come out distinct and run from 0 to 15. The
// count and the insert therefore act as one step with respect to other creates.
TEST_F(PageCommands, ConcurrentCreatesGetDistinctPositions) {
  const auto project = new_project();
  constexpr int kCreates = 16;
  std::vector<std::thread> threads;
  for (int i = 0; i < kCreates; ++i) threads.emplace_back([&] { new_page(project); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT position) FROM pages"), kCreates);
  EXPECT_EQ(scalar("SELECT MAX(position) FROM pages"), kCreates - 1);
}

// The title, a negative position and the cover image are written, but the projectId in the message
// is ignored. ref, absent from the message, becomes NULL, while settings stays "{}". An update of
// an unknown id still answers null.
TEST_F(PageCommands, UpdateWritesTheRowButNotItsProject) {
  const auto project = new_project();
  const auto other = new_project("other");
  const auto page = new_page(project);
  sql("UPDATE pages SET ref = 'r'");
  EXPECT_EQ(app.ok_text("update_page",
                        json{{"page", {{"id", page}, {"projectId", other}, {"title", "T"}, {"position", -5},
                                       {"coverImage", "c.png"}}}}
                            .dump()),
            "null");
  EXPECT_EQ(rows("SELECT project_id, title, position, ref, cover_image, settings FROM pages"),
            project + "|T|-5|NULL|c.png|{}|\n");
  EXPECT_EQ(app.ok_text("update_page", R"({"page":{"id":"nope","projectId":"x","title":"T","position":0}})"), "null");
}

// The kept page stays at position 1; positions are not renumbered after a delete.
TEST_F(PageCommands, DeleteTakesSubsectionsAndBlocks) {
  const auto project = new_project();
  const auto page = new_page(project);
  const auto kept = new_page(project);
  const auto subsection = new_subsection(page);
  const auto container = new_block(page, {{"subsectionId", subsection}})["id"].get<std::string>();
  const auto nested = new_block(kept, {{"parentId", container}})["id"].get<std::string>();
  new_block(kept);
  (void)nested;
  EXPECT_EQ(app.ok_text("delete_page", json{{"pageId", page}}.dump()), "null");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM subsections"), 0);
  // The block nested in the page's container goes with it, even though it sits on another page.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM blocks"), 1);
  EXPECT_EQ(rows("SELECT id, position FROM pages"), kept + "|1|\n");
}

// The second subsection is moved to position 7 and the first is deleted. One row is left, so the
// new subsection takes position 1 regardless of the 7.
TEST_F(SubsectionCommands, NewSubsectionsTakeTheCountAsPosition) {
  const auto page = new_page(new_project());
  EXPECT_EQ(app.ok_text("list_subsections", json{{"pageId", page}}.dump()), "[]");
  const std::string first = app.ok_text("create_subsection", json{{"pageId", page}, {"title", "S"}}.dump());
  const json subsection = json::parse(first);
  EXPECT_EQ(first, R"({"id":")" + subsection["id"].get<std::string>() + R"(","pageId":")" + page +
                       R"(","title":"S","position":0,"settings":{"gateOnComplete":true,"showTitle":true}})");
  const auto second = new_subsection(page);
  sql("UPDATE subsections SET position = 7 WHERE id = '" + second + "'");
  app.ok("delete_subsection", json{{"subsectionId", subsection["id"]}}.dump());
  EXPECT_EQ(app.ok("create_subsection", json{{"pageId", page}, {"title", "S"}}.dump())["position"], 1);
  EXPECT_EQ(app.error("create_subsection", R"({"pageId":"nope","title":"t"})"),
            "error returned from database: (code: 787) FOREIGN KEY constraint failed");
}

// Blocks keep their positions when they return to the body, which then holds 0, 0 and 1.
TEST_F(SubsectionCommands, DeleteReturnsItsBlocksToThePageBody) {
  const auto page = new_page(new_project());
  const auto subsection = new_subsection(page);
  new_block(page);                                   // body, position 0
  new_block(page, {{"subsectionId", subsection}});   // subsection, 0
  new_block(page, {{"subsectionId", subsection}});   // subsection, 1
  EXPECT_EQ(app.ok_text("delete_subsection", json{{"subsectionId", subsection}}.dump()), "null");

  const json blocks = app.ok("list_blocks", json{{"pageId", page}}.dump());
  ASSERT_EQ(blocks.size(), 3u);
  for (const auto& block : blocks) EXPECT_TRUE(block["subsectionId"].is_null());
  // The merged body set runs to position 1; the next block goes after it.
  EXPECT_EQ(new_block(page)["position"], 2);
}

// A move to an unknown page fails on the foreign key check. A move to a real page lists the
// subsection there, while its block stays on the old page, still pointing at the subsection.
TEST_F(SubsectionCommands, UpdateMovesTheSubsectionButNotItsBlocks) {
  const auto project = new_project();
  const auto page = new_page(project);
  const auto target = new_page(project);
  const auto subsection = new_subsection(page);
  new_block(page, {{"subsectionId", subsection}});
  const auto move = [&](std::string_view page_id) {
    return json{{"subsection", {{"id", subsection}, {"pageId", page_id}, {"title", "Moved"}, {"position", 3}}}}.dump();
  };
  EXPECT_EQ(app.error("update_subsection", move("nope")),
            "error returned from database: (code: 787) FOREIGN KEY constraint failed");
  EXPECT_EQ(app.ok_text("update_subsection", move(target)), "null");
  EXPECT_EQ(app.ok_text("list_subsections", json{{"pageId", page}}.dump()), "[]");
  EXPECT_EQ(app.ok("list_subsections", json{{"pageId", target}}.dump())[0]["title"], "Moved");
  EXPECT_EQ(app.ok("list_blocks", json{{"pageId", page}}.dump())[0]["subsectionId"], subsection);
}

}  // namespace
}  // namespace lumora::testing
