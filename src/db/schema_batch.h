#pragma once
// The schema batch: every table, index and pragma of the database file, run by
// open_database (db/schema.h) on each start. It is a constant of the build so that the
// statements that write rows can be checked against their tables when they compile
// (statement_fits_schema, db/sql_columns.h).

#include <string_view>

#include "db/sql_columns.h"

namespace lumora::db {

// The last index lets a page's blocks be read in position order straight from the index:
// with `idx_blocks_page` alone SQLite sorts every row of the page, and that sort grows faster
// than the page. Equal positions still come in insertion (rowid) order, as they did from the sort.
inline constexpr std::string_view kSchemaBatch = R"sql(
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

// True when `sql`, an INSERT or UPDATE, names its table's columns as db/sql_columns.h checks.
consteval bool statement_fits_schema(std::string_view sql) { return sql::names_table_columns(sql, kSchemaBatch); }

}  // namespace lumora::db
