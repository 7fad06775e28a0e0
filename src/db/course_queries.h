#pragma once
// The four read-only queries through which the course is loaded: one project by id, a
// project's pages, a page's subsections, all blocks of a project. Each runs one cached
// statement on a pooled connection, outside any transaction; an id that matches nothing
// gives absent or an empty list.

#include <optional>
#include <string_view>
#include <vector>

#include "course/records.h"
#include "db/pool.h"
#include "util/result.h"

namespace lumora::db {

Result<std::optional<Project>> fetch_project(Pool& pool, std::string_view project_id);
// Ascending position.
Result<std::vector<Page>> fetch_pages(Pool& pool, std::string_view project_id);
// Ascending position.
Result<std::vector<Subsection>> fetch_subsections(Pool& pool, std::string_view page_id);
// By page position, then block position: top-level and nested blocks in one flat list.
Result<std::vector<Block>> fetch_project_blocks(Pool& pool, std::string_view project_id);

// Steps a prepared (and bound) statement to its end, reading every row with `reader`.
template <class Record>
Result<std::vector<Record>> read_rows(Statement& statement, Result<Record> (*reader)(const Statement&)) {
  std::vector<Record> records;
  while (true) {
    LUMORA_TRY(const bool row, statement.step());
    if (!row) break;
    LUMORA_TRY(auto record, reader(statement));
    records.push_back(std::move(record));
  }
  return records;
}

// Runs `sql` with one bound id and reads every row with `reader`; the building block of
// the list queries, also for commands that list rows themselves.
template <class Record>
Result<std::vector<Record>> fetch_rows(Connection& connection, std::string_view sql, std::string_view id,
                                       Result<Record> (*reader)(const Statement&)) {
  LUMORA_TRY(auto statement, connection.prepare(sql));
  statement.bind(1, id);
  return read_rows(statement, reader);
}

}  // namespace lumora::db
