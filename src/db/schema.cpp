#include "db/schema.h"

#include <fmt/format.h>

namespace lumora::db {

// The last index lets a page's blocks be read in position order straight from the index:
// with `idx_blocks_page` alone SQLite sorts every row of the page, and that sort grows faster
// than the page. Equal positions still come in insertion (rowid) order, as they did from the sort.
const std::string_view kSchemaBatch = R"sql(
PRAGMA foreign_keys = ON;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS projects (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  metadata TEXT NOT NULL DEFAULT '{}',
  h5p_settings TEXT NOT NULL DEFAULT '{}'
);
CREATE TABLE IF NOT EXISTS pages (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0,
  ref TEXT,
  cover_image TEXT,
  settings TEXT NOT NULL DEFAULT '{}'
);
CREATE TABLE IF NOT EXISTS subsections (
  id TEXT PRIMARY KEY,
  page_id TEXT NOT NULL REFERENCES pages(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0,
  ref TEXT,
  settings TEXT NOT NULL DEFAULT '{}'
);
CREATE TABLE IF NOT EXISTS blocks (
  id TEXT PRIMARY KEY,
  page_id TEXT NOT NULL REFERENCES pages(id) ON DELETE CASCADE,
  subsection_id TEXT REFERENCES subsections(id) ON DELETE SET NULL,
  parent_id TEXT REFERENCES blocks(id) ON DELETE CASCADE,
  slot TEXT,
  component_key TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0,
  ref TEXT,
  props TEXT NOT NULL DEFAULT '{}',
  progression TEXT NOT NULL DEFAULT '{}',
  xapi_override TEXT,
  animation TEXT NOT NULL DEFAULT '{}'
);
CREATE TABLE IF NOT EXISTS assets (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  filename TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  data BLOB NOT NULL,
  size_bytes INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS learner_drafts (
  run_id TEXT NOT NULL,
  block_id TEXT NOT NULL,
  code TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (run_id, block_id)
);
CREATE TABLE IF NOT EXISTS build_cache (
  project_id TEXT PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
  built_at INTEGER NOT NULL,
  output_path TEXT NOT NULL,
  verification_passed INTEGER NOT NULL DEFAULT 0,
  content_hash TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_pages_project ON pages(project_id);
CREATE INDEX IF NOT EXISTS idx_blocks_page ON blocks(page_id);
CREATE INDEX IF NOT EXISTS idx_blocks_sub ON blocks(subsection_id);
CREATE INDEX IF NOT EXISTS idx_blocks_parent ON blocks(parent_id);
CREATE INDEX IF NOT EXISTS idx_subs_page ON subsections(page_id);
CREATE INDEX IF NOT EXISTS idx_assets_project ON assets(project_id);
CREATE TABLE IF NOT EXISTS media (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  filename TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  size_bytes INTEGER NOT NULL,
  content_hash TEXT NOT NULL,
  external_url TEXT,
  folder TEXT,
  created_at INTEGER NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_media_hash ON media(content_hash);
CREATE TABLE IF NOT EXISTS project_media (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  media_id TEXT NOT NULL REFERENCES media(id) ON DELETE CASCADE,
  added_at INTEGER NOT NULL,
  PRIMARY KEY (project_id, media_id)
);
CREATE INDEX IF NOT EXISTS idx_project_media ON project_media(project_id);
CREATE INDEX IF NOT EXISTS idx_blocks_page_position ON blocks(page_id, position)
)sql";

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

Result<std::shared_ptr<Pool>> open_database(const std::filesystem::path& db_path) {
  LUMORA_TRY(auto pool, Pool::open(ConnectionOptions{db_path}));
  LUMORA_TRY(auto connection, pool->acquire());

  LUMORA_CHECK(connection->execute_batch(kSchemaBatch));

  if (auto added = connection->execute("ALTER TABLE media ADD COLUMN folder TEXT"); !added) {
    if (!contains(added.error(), "duplicate column name") && !contains(added.error(), "no such table"))
      return fail(std::move(added).error());
  }
  for (const char* table : {"pages", "subsections", "blocks"}) {
    if (auto added = connection->execute(fmt::format("ALTER TABLE {} ADD COLUMN ref TEXT", table)); !added) {
      if (!contains(added.error(), "duplicate column name")) return fail(std::move(added).error());
    }
  }
  // With a read-only -wal or -shm file the database opens and reads, and only a write
  // fails: taking the write lock finds that out now. Any other failure to take it (another
  // process writing) is no reason to stop.
  if (auto probe = Transaction::begin(*connection); !probe && is_read_only_error(probe.error()))
    return fail(std::move(probe).error());
  return pool;
}

}  // namespace lumora::db
