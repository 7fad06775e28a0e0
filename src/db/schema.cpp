#include "db/schema.h"

#include <fmt/format.h>

#include "db/schema_batch.h"

namespace lumora::db {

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
