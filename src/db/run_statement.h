#pragma once
// One statement on a pooled connection, outside any transaction: take a connection,
// prepare (from its cache), bind every argument in order from position 1, run to the end.
// Texts are bound as std::string_view, optional texts as std::optional<std::string>.

#include <cstdint>
#include <string_view>

#include "db/pool.h"
#include "db/record_binds.h"
#include "util/result.h"

namespace lumora::db {

// The number of rows the statement changed.
template <class... Args>
Result<std::int64_t> run_counting_changes(Pool& pool, std::string_view sql, const Args&... args) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(sql));
  statement.bind_all(args...);
  LUMORA_CHECK(statement.run());
  return statement.changes();
}

template <class... Args>
Status run_statement(Pool& pool, std::string_view sql, const Args&... args) {
  LUMORA_CHECK(run_counting_changes(pool, sql, args...));
  return {};
}

// Runs `Sql` with each "?" bound to the record's field whose column the text names before
// it (bind_named_columns, db/record_binds.h).
template <const std::string_view& Sql, class Record>
Status run_record_statement(Pool& pool, const Record& record) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto statement, connection->prepare(Sql));
  bind_named_columns<Sql>(statement, record);
  return statement.run();
}

}  // namespace lumora::db
