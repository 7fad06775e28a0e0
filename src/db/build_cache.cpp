/*
 * Records a project's latest build outcome with one upsert, so each project keeps a single
 * build_cache row.
 */
#include "db/build_cache.h"

#include "db/schema_batch.h"

namespace lumora::db {

namespace {

constexpr std::string_view kUpsertBuildCache =
    "INSERT INTO build_cache (project_id, built_at, output_path, verification_passed, content_hash)\n"
    "             VALUES (?, ?, ?, ?, ?)\n"
    "             ON CONFLICT(project_id) DO UPDATE SET\n"
    "               built_at=excluded.built_at,\n"
    "               output_path=excluded.output_path,\n"
    "               verification_passed=excluded.verification_passed,\n"
    "               content_hash=excluded.content_hash";
static_assert(statement_fits_schema(kUpsertBuildCache));

}  // namespace

Status upsert_build_cache(Pool& pool, std::string_view project_id, std::int64_t built_at, bool passed) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(kUpsertBuildCache));
  // The output path and content hash are bound as empty views and the flag as 0 or 1; when a row
  // already exists, the conflict clause overwrites all four columns from the new values.
  statement.bind_all(project_id, built_at, std::string_view(), std::int64_t{passed ? 1 : 0}, std::string_view());
  return statement.run();
}

}  // namespace lumora::db
