#pragma once
// Adds a new page, subsection or block at the end of its list.
//
// The position query and the INSERT run in one write transaction on one connection, so
// two creates in the same list never read the same position.

#include <cstdint>
#include <string_view>

#include "db/pool.h"
#include "db/record_binds.h"
#include "util/result.h"

namespace lumora::db {

// The position that a list's query value gives the new row: for a count it is the count
// itself; for a highest position it is the one after (course/positions.h).
using PositionFromQuery = Result<std::int64_t> (*)(std::int64_t query_value);

inline Result<std::int64_t> position_is_count(std::int64_t count) { return count; }

// Runs `position_sql` with `keys` bound, sets record.position from its one integer through
// `position_from`, and inserts the record with `insert_sql` (db/record_binds.h order).
// On failure nothing is stored and `record` keeps whatever position was computed.
template <class Record, class... Keys>
Status append_row(Pool& pool, Record& record, std::string_view insert_sql, std::string_view position_sql,
                  PositionFromQuery position_from, const Keys&... keys) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto transaction, Transaction::begin(*connection));
  {
    LUMORA_TRY(auto query, connection->prepare(position_sql));
    query.bind_all(keys...);
    LUMORA_TRY(const bool row, query.step());
    if (!row) return fail("The position query answered no row.");
    LUMORA_TRY(record.position, position_from(query.integer_at(0)));
  }
  LUMORA_TRY(auto insert, connection->prepare(insert_sql));
  bind_row_columns(insert, record);
  LUMORA_CHECK(insert.run());
  return transaction.commit();
}

}  // namespace lumora::db
