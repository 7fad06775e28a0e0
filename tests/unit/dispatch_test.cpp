/*
 * Checks the command table and the dispatcher. The table holds 52 distinct names, and each name is
 * found by exact byte match. Argument errors name the key, the command and the kind of mismatch
 * before any work is done. A raw bytes body and over-deep nesting are refused as argument errors.
 * dispatch_command reports unknown names to its caller and answers known ones exactly once. The
 * TaskPool tests check that blocked or throwing tasks do not stop later tasks from running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>

#include "commands/command_table.h"
#include "commands/dispatch.h"
#include "support/test_env.h"

namespace lumora {
namespace {

TEST(CommandTable, HoldsFiftyTwoDistinctNamesAndFindsEach) {
  // Each name must resolve to its own entry; with 52 entries that also rules out duplicates
  // shadowing one another. The first and last names pin the table's order.
  const auto table = command_table();
  ASSERT_EQ(table.size(), 52u);
  for (const auto& entry : table) {
    const CommandEntry* found = find_command(entry.name);
    ASSERT_NE(found, nullptr) << entry.name;
    EXPECT_EQ(found->name, entry.name);
  }
  EXPECT_EQ(table.front().name, "list_projects");
  EXPECT_EQ(table.back().name, "set_media_folder");
}

TEST(CommandTable, MatchesWholeNamesByteForByte) {
  // Near misses: wrong case, surrounding spaces or a newline, one letter more or less, empty, and
  // a name in a plugin-style form.
  const char* misses[] = {"List_projects", "list_projects ", "list_project", "", "list_projectss",
                          "plugin:sql|execute", " list_projects", "list_projects\n"};
  for (const char* name : misses) EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
}

// One dispatch case: a command name, its JSON arguments and the exact error text expected.
struct ArgCase {
  const char* command;
  const char* args;
  const char* expected_error;  // nullptr: the arguments are taken and the command runs
};

// Argument errors come before any work. Commands that only change data on an unknown id
// succeed, so the "taken" cases below touch nothing that must exist.
TEST(Dispatch, ArgumentKindsAndTheirErrors) {
  testing::TestApp app;
  // Keys match case-sensitively, and an array body counts as lacking the key. 1.0 is a
  // floating-point value, not an integer. 9223372036854775808 is an integer out of i64 range,
  // while -9223372036854775809 is read as floating point. An array for a struct is read by
  // position, and Page takes 7 elements.
  const ArgCase cases[] = {
      {"open_project", "{}",
       "invalid args `projectId` for command `open_project`: command open_project missing required key projectId"},
      {"open_project", R"({"projectid":"x"})",
       "invalid args `projectId` for command `open_project`: command open_project missing required key projectId"},
      {"open_project", R"({"projectId":5})",
       "invalid args `projectId` for command `open_project`: invalid type: integer `5`, expected a string"},
      {"open_project", R"({"projectId":null})",
       "invalid args `projectId` for command `open_project`: invalid type: null, expected a string"},
      {"open_project", "[1,2]",
       "invalid args `projectId` for command `open_project`: command open_project missing required key projectId"},
      {"reorder_pages", R"({"projectId":"p","pageIds":"a"})",
       "invalid args `pageIds` for command `reorder_pages`: invalid type: string \"a\", expected a sequence"},
      {"reorder_pages", R"({"projectId":"p","pageIds":["a",1]})",
       "invalid args `pageIds` for command `reorder_pages`: invalid type: integer `1`, expected a string"},
      {"import_media", R"({"kind":"image","filename":"a","mimeType":"x","bytes":[1,256]})",
       "invalid args `bytes` for command `import_media`: invalid value: integer `256`, expected u8"},
      {"import_media", R"({"kind":"image","filename":"a","mimeType":"x","bytes":[1,-1]})",
       "invalid args `bytes` for command `import_media`: invalid value: integer `-1`, expected u8"},
      {"import_media", R"({"kind":"image","filename":"a","mimeType":"x","bytes":[1.5]})",
       "invalid args `bytes` for command `import_media`: invalid type: floating point `1.5`, expected u8"},
      {"import_media", R"({"kind":"image","filename":"a","mimeType":"x","bytes":"AAE="})",
       "invalid args `bytes` for command `import_media`: invalid type: string \"AAE=\", expected a sequence"},
      {"prune_drafts", R"({"olderThanDays":1.0})",
       "invalid args `olderThanDays` for command `prune_drafts`: invalid type: floating point `1.0`, expected i64"},
      {"prune_drafts", R"({"olderThanDays":9223372036854775808})",
       "invalid args `olderThanDays` for command `prune_drafts`: invalid value: integer `9223372036854775808`, "
       "expected i64"},
      {"prune_drafts", R"({"olderThanDays":-9223372036854775809})",
       "invalid args `olderThanDays` for command `prune_drafts`: invalid type: floating point "
       "`-9.223372036854776e+18`, expected i64"},
      {"update_page", R"({"page":["a","b","c"]})",
       "invalid args `page` for command `update_page`: invalid length 3, expected struct Page with 7 elements"},
      {"update_project", R"({"project":"x"})",
       "invalid args `project` for command `update_project`: invalid type: string \"x\", expected struct Project"},
      {"create_block", R"({"block":{"pageId":"p","componentKey":"c"}})",
       "invalid args `block` for command `create_block`: missing field `position`"},
      // Extra keys are ignored; optional text may be absent or null.
      {"set_media_folder", R"({"id":"media-none","extra":[1,2,3]})", nullptr},
      {"set_media_folder", R"({"id":"media-none","folder":null})", nullptr},
      {"set_media_external_url", R"({"id":"media-none","url":"https://v.example/1"})", nullptr},
  };
  for (const auto& c : cases) {
    const Answer answer = app.call(c.command, c.args);
    if (c.expected_error != nullptr) {
      EXPECT_FALSE(answer.ok) << c.command << " " << c.args;
      EXPECT_EQ(answer.error, c.expected_error) << c.command << " " << c.args;
    } else {
      // For accepted cases only the absence of an argument error is checked. The command may still
      // fail later for other reasons.
      EXPECT_EQ(answer.error.find("invalid args"), std::string::npos) << c.command << " " << c.args << ": "
                                                                       << answer.error;
    }
  }
}

TEST(Dispatch, RawBodyIsRefusedForTheFirstArgument) {
  testing::TestApp app;
  // A bytes payload cannot supply a keyed argument, so the first argument the command reads
  // reports the mismatch.
  const Answer answer = run_command(app.env(), "open_project", CallBody::raw("\x01\x02"));
  EXPECT_EQ(answer.error,
            "invalid args `projectId` for command `open_project`: command open_project expected a value for key "
            "projectId but the IPC call used a bytes payload");
}

TEST(Dispatch, NestingBeyondTheLimitIsAnArgumentErrorNotACrash) {
  testing::TestApp app;
  // The 100000 nested levels would exhaust the stack if parsed recursively. Instead they must
  // produce the nesting-limit error.
  const std::string deep = "{\"projectId\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const Answer answer = app.call("open_project", deep);
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.error.find("recursion limit exceeded"), std::string::npos) << answer.error;
}

TEST(Dispatch, UnknownNamesAreLeftToTheCallerAndKnownOnesAnswerOnce) {
  testing::TestApp app;
  const CommandEnv env = app.env();
  // The callback fails the test if it is ever called, so a false return means the unknown name
  // went unanswered. The caller then builds its reply with not_found_error.
  EXPECT_FALSE(dispatch_command(env, "list_projectsX", CallBody::json("{}"), [](Answer) { FAIL(); }));
  EXPECT_EQ(not_found_error("list_projectsX"), "Command list_projectsX not found");

  std::promise<Answer> answered;
  std::atomic<int> calls{0};
  ASSERT_TRUE(dispatch_command(env, "get_system_info", CallBody::json("{}"), [&](Answer a) {
    // Only the first call fulfils the promise, because a second set_value would throw. The count
    // then shows whether the callback ran more than once.
    if (calls.fetch_add(1) == 0) answered.set_value(std::move(a));
  }));
  const Answer answer = answered.get_future().get();
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_TRUE(answer.reply.body.starts_with("{\"platform\":\"linux\",\"os_version\":")) << answer.reply.body;
  EXPECT_EQ(calls.load(), 1);
}

TEST(TaskPool, BlockedTasksNeverStopOthersEvenWithOneCoreWorker) {
  // With one core worker, as the test name has it, two tasks wait on the latch. The third task
  // must still run within 10 seconds.
  TaskPool pool(1, 16);
  std::latch release(1);
  std::promise<void> blocked_started, blocked_started2;
  pool.spawn([&] {
    blocked_started.set_value();
    release.wait();
  });
  pool.spawn([&] {
    blocked_started2.set_value();
    release.wait();
  });
  blocked_started.get_future().wait();
  blocked_started2.get_future().wait();
  std::promise<int> third;
  pool.spawn([&] { third.set_value(3); });
  auto result = third.get_future();
  EXPECT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Releases the two waiting tasks so they can finish before the pool is destroyed.
  release.count_down();
}

TEST(TaskPool, AStrayExceptionDoesNotEndTheWorker) {
  TaskPool pool(1, 1);
  // The pool is built with (1, 1). After a task throws, the next task must still run within 10
  // seconds.
  pool.spawn([] { throw std::runtime_error("boom"); });
  std::promise<void> ran;
  pool.spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace lumora
