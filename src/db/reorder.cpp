/*
 * Sets each listed id's position under one parent in one immediate transaction, with a single
 * prepared statement.
 */
#include "db/reorder.h"

namespace lumora::db {

Status reorder_rows(Pool& pool, std::string_view update_sql, std::string_view parent_id,
                    const std::vector<std::string>& ids) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto transaction, Transaction::begin(*connection));
  LUMORA_TRY(auto statement, connection->prepare(update_sql));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // run resets the statement, so each pass binds all three values again.
    statement.bind_all(static_cast<std::int64_t>(i), ids[i], parent_id);
    LUMORA_CHECK(statement.run());
  }
  return transaction.commit();
}

}  // namespace lumora::db
