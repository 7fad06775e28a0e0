#pragma once
// The database file's layout: tables, indexes, pragmas and the column migrations for
// databases written by earlier builds. The database keeps no schema version: the batch
// changes nothing on a database that has it, and each migration relies on SQLite
// refusing a column that already exists.

#include <filesystem>
#include <memory>

#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

// Opens the pool for db_path, runs the schema batch and the migrations, and checks that
// the database can be written. The error is the driver's text of the first step that failed.
Result<std::shared_ptr<Pool>> open_database(const std::filesystem::path& db_path);

}  // namespace lumora::db
