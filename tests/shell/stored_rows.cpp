/*
 * Reads every row of a query from a database opened read-only, each column copied as text; a
 * failed open or compile goes through ADD_FAILURE and yields an empty result.
 */
#include "shell/stored_rows.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace lumora::testing {

std::vector<std::vector<std::string>> rows(const std::filesystem::path& db, const char* sql) {
  sqlite3* connection = nullptr;
  std::vector<std::vector<std::string>> result;
  if (sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << db;
    // A failed open may still allocate a handle, so it is closed here too.
    sqlite3_close(connection);
    return result;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(connection) << " in " << sql;
  }
  // A failed prepare leaves the statement nullptr, so the loop is skipped.
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    auto& row = result.emplace_back();
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = sqlite3_column_text(statement, i);
      row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(connection);
  return result;
}

}  // namespace lumora::testing
