#include <gtest/gtest.h>

#include <set>

#include "db/schema.h"
#include "support/test_env.h"

namespace lumora::db {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> column_names(Connection& c, const std::string& table) {
  auto s = c.prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
  s->bind(1, table);
  std::vector<std::string> names;
  while (*s->step()) names.push_back(s->text_at(0));
  return names;
}

std::set<std::string> schema_objects(Connection& c, const char* type) {
  // Names beginning with sqlite_ are SQLite's own objects, such as automatic indexes, and are left
  // out so the sets list only declared objects.
  auto s = c.prepare("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'");
  s->bind(1, std::string_view(type));
  std::set<std::string> names;
  while (*s->step()) names.insert(s->text_at(0));
  return names;
}

// Both sets must match exactly, so any added table or index has to be listed here. foreign_keys is
// a per-connection setting in SQLite, so it is checked on a connection taken from the pool.
TEST(Schema, FreshDatabaseHasEveryTableIndexAndPragma) {
  testing::TempDir dir;
  auto pool = open_database(dir.path() / "metadata.db");
  ASSERT_TRUE(pool) << pool.error();
  auto c = (*pool)->acquire();
  ASSERT_TRUE(c);
  EXPECT_EQ(schema_objects(**c, "table"),
            (std::set<std::string>{"projects", "pages", "subsections", "blocks", "assets", "learner_drafts",
                                   "build_cache", "media", "project_media"}));
  EXPECT_EQ(schema_objects(**c, "index"),
            (std::set<std::string>{"idx_pages_project", "idx_blocks_page", "idx_blocks_sub", "idx_blocks_parent",
                                   "idx_subs_page", "idx_assets_project", "idx_media_hash", "idx_project_media",
                                   "idx_blocks_page_position"}));
  EXPECT_EQ(column_names(**c, "blocks"),
            (std::vector<std::string>{"id", "page_id", "subsection_id", "parent_id", "slot", "component_key",
                                      "position", "ref", "props", "progression", "xapi_override", "animation"}));
  auto mode = (*c)->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(*mode->step());
  EXPECT_EQ(mode->text_at(0), "wal");
  auto keys = (*c)->prepare("PRAGMA foreign_keys");
  ASSERT_TRUE(*keys->step());
  EXPECT_EQ(keys->integer_at(0), 1);
}

// The older file has only projects, pages without ref, and media without folder. The loop opens it
// twice: the second open must find the columns already present and must not fail by trying to add
// them again.
TEST(Schema, LegacyDatabaseGetsTheMissingColumnsOnceAndKeepsItsRows) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "metadata.db";
  {
    auto legacy = Connection::open({file});
    ASSERT_TRUE(legacy);
    ASSERT_TRUE((*legacy)->execute(
        "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL, "
        "updated_at INTEGER NOT NULL, metadata TEXT NOT NULL DEFAULT '{}', h5p_settings TEXT NOT NULL DEFAULT '{}');"
        "CREATE TABLE pages (id TEXT PRIMARY KEY, project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE "
        "CASCADE, title TEXT NOT NULL, position INTEGER NOT NULL DEFAULT 0, cover_image TEXT, settings TEXT NOT "
        "NULL DEFAULT '{}');"
        "CREATE TABLE media (id TEXT PRIMARY KEY, kind TEXT NOT NULL, filename TEXT NOT NULL, mime_type TEXT NOT "
        "NULL, size_bytes INTEGER NOT NULL, content_hash TEXT NOT NULL, external_url TEXT, created_at INTEGER NOT "
        "NULL);"
        "INSERT INTO projects VALUES ('p', 'P', 1, 1, '{}', '{}');"
        "INSERT INTO pages (id, project_id, title) VALUES ('g', 'p', 'T');"));
  }
  for (int start = 0; start < 2; ++start) {
    auto pool = open_database(file);
    ASSERT_TRUE(pool) << pool.error();
    auto c = (*pool)->acquire();
    EXPECT_EQ(column_names(**c, "pages"),
              (std::vector<std::string>{"id", "project_id", "title", "position", "cover_image", "settings", "ref"}));
    EXPECT_EQ(column_names(**c, "media").back(), "folder");
    // blocks did not exist in the older file and is created whole with its 12 columns.
    EXPECT_EQ(column_names(**c, "blocks").size(), 12u);
    auto row = (*c)->prepare("SELECT ref FROM pages WHERE id = 'g'");
    ASSERT_TRUE(*row->step());
    // The row written before the upgrade survives, with NULL in the column added after it.
    EXPECT_TRUE(row->is_null_at(0));
  }
}

// Deleting the subsection leaves block b1 in place with its subsection_id set to NULL. Deleting
// the project removes its pages, subsections, blocks, project_media and build_cache rows. The
// media row and the learner_drafts row, which hold no reference to the project, stay.
TEST(Schema, CascadesFollowTheForeignKeys) {
  testing::TempDir dir;
  auto pool = open_database(dir.path() / "metadata.db");
  ASSERT_TRUE(pool);
  auto c = (*pool)->acquire();
  ASSERT_TRUE((*c)->execute(
      "INSERT INTO projects VALUES ('p', 'P', 1, 1, '{}', '{}');"
      "INSERT INTO pages (id, project_id, title) VALUES ('g', 'p', 'T');"
      "INSERT INTO subsections (id, page_id, title) VALUES ('s', 'g', 'S');"
      "INSERT INTO blocks (id, page_id, subsection_id, component_key) VALUES ('b1', 'g', 's', 'tabs');"
      "INSERT INTO blocks (id, page_id, parent_id, component_key) VALUES ('b2', 'g', 'b1', 'callout');"
      "INSERT INTO media VALUES ('m', 'image', 'a.png', 'image/png', 1, 'h', NULL, NULL, 1);"
      "INSERT INTO project_media VALUES ('p', 'm', 1);"
      "INSERT INTO build_cache (project_id, built_at, output_path) VALUES ('p', 1, '');"
      "INSERT INTO learner_drafts VALUES ('r', 'b1', 'x', 1);"));
  const auto count = [&](const char* table) {
    auto s = (*c)->prepare(std::string("SELECT COUNT(*) FROM ") + table);
    (void)s->step();
    return s->integer_at(0);
  };
  ASSERT_TRUE((*c)->execute("DELETE FROM subsections WHERE id = 's'"));
  auto moved = (*c)->prepare("SELECT subsection_id FROM blocks WHERE id = 'b1'");
  ASSERT_TRUE(*moved->step());
  EXPECT_TRUE(moved->is_null_at(0));
  // The statement is reset once read, so it stays open no longer than needed while the writes
  // below run.
  moved->reset();

  auto orphan = (*c)->execute("INSERT INTO blocks (id, page_id, parent_id, component_key) VALUES ('x', 'g', 'nope', 'c')");
  // parent_id references another block, so a missing parent is refused with SQLite's foreign-key
  // code 787.
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error(), "error returned from database: (code: 787) FOREIGN KEY constraint failed");
  auto twin = (*c)->execute("INSERT INTO media VALUES ('m2', 'image', 'b.png', 'image/png', 1, 'h', NULL, NULL, 1)");
  ASSERT_FALSE(twin);
  // content_hash is unique, so a second media row with hash 'h' is refused.
  EXPECT_NE(twin.error().find("UNIQUE constraint failed: media.content_hash"), std::string::npos) << twin.error();

  ASSERT_TRUE((*c)->execute("DELETE FROM projects WHERE id = 'p'"));
  for (const char* table : {"pages", "subsections", "blocks", "project_media", "build_cache"})
    EXPECT_EQ(count(table), 0) << table;
  EXPECT_EQ(count("media"), 1);
  EXPECT_EQ(count("learner_drafts"), 1);
}

// The pool holds a single connection with a 200 ms wait. A second acquire while the first
// connection is held must time out with the pool's message. The first connection goes back with
// BEGIN IMMEDIATE still open. The next acquire then gets it outside a transaction, and the
// uncommitted insert is gone, so the count is 0.
TEST(Pool, ConnectionsComeBackCleanAndWaitersTimeOut) {
  testing::TempDir dir;
  PoolSettings settings;
  settings.max_connections = 1;
  settings.acquire_timeout = std::chrono::milliseconds(200);
  auto pool = Pool::open({dir.path() / "x.db"}, settings);
  ASSERT_TRUE(pool) << pool.error();
  {
    auto c = (*pool)->acquire();
    ASSERT_TRUE(c);
    ASSERT_TRUE((*c)->execute("CREATE TABLE t (v INTEGER)"));
    ASSERT_TRUE((*c)->execute("BEGIN IMMEDIATE; INSERT INTO t VALUES (1)"));
    auto waiting = (*pool)->acquire();
    ASSERT_FALSE(waiting);
    EXPECT_EQ(waiting.error(), "pool timed out while waiting for an open connection");
  }  // returned with its transaction still open
  auto c = (*pool)->acquire();
  ASSERT_TRUE(c);
  EXPECT_FALSE((*c)->in_transaction());
  auto s = (*c)->prepare("SELECT COUNT(*) FROM t");
  ASSERT_TRUE(*s->step());
  EXPECT_EQ(s->integer_at(0), 0);
}

}  // namespace
}  // namespace lumora::db
