#pragma once
// The four read-only queries through which the course is loaded: one project by id, a
// project's pages, a page's subsections, all blocks of a project. Each runs one cached
// statement on a pooled connection, outside any transaction; an id that matches nothing
// gives absent or an empty list.

#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "course/records.h"
#include "db/pool.h"
#include "db/record_rows.h"
#include "util/huge_pages.h"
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

// Steps a prepared (and bound) statement to its end and answers the JSON array of its rows
// ("[]" for none), each appended by `write_row(out, statement)`, a Status: no list of
// records is kept. Fresh memory is what a long answer costs most (it is mapped page by
// page), so the array is written into this thread's scratch text, which stays mapped from
// call to call, and copied once into an answer of its exact size; an answer too large to
// keep scratch for grows in huge pages and is handed over whole.
template <class WriteRow>
Result<std::string> rows_json(Statement& statement, WriteRow&& write_row) {
  constexpr std::size_t kScratchKept = std::size_t{8} << 20;
  constexpr std::size_t kRowRoom = std::size_t{64} << 10;
  thread_local std::string scratch;
  scratch.assign(1, '[');
  while (true) {
    LUMORA_TRY(const bool row, statement.step());
    if (!row) break;
    if (scratch.capacity() - scratch.size() < kRowRoom) reserve_in_huge_pages(scratch, 2 * scratch.capacity() + kRowRoom);
    if (scratch.size() > 1) scratch += ',';
    LUMORA_CHECK(write_row(scratch, statement));
  }
  scratch += ']';
  if (scratch.capacity() > kScratchKept) return std::exchange(scratch, std::string());
  return std::string(scratch);
}

// The rows of a course record (Project, Page, Subsection, Block), written straight from
// their columns (RowJsonWriter).
template <class Record>
Result<std::string> rows_json(Statement& statement) {
  return rows_json(statement, RowJsonWriter<Record>());
}

// The rows of another record, each read by `reader` and written by its write_record.
template <class Record>
Result<std::string> rows_json(Statement& statement, Result<Record> (*reader)(const Statement&)) {
  return rows_json(statement, [reader](std::string& out, const Statement& row) -> Status {
    LUMORA_TRY(const auto record, reader(row));
    write_record(out, record);
    return {};
  });
}

// A project's pages and a page's subsections as the JSON arrays that the list commands
// answer, in the order of fetch_pages and fetch_subsections.
Result<std::string> pages_json(Pool& pool, std::string_view project_id);
Result<std::string> subsections_json(Pool& pool, std::string_view page_id);

// Runs `sql` with one bound id and reads every row with `reader`; the building block of
// the list queries, also for commands that list rows themselves.
template <class Record>
Result<std::vector<Record>> fetch_rows(Connection& connection, std::string_view sql, std::string_view id,
                                       Result<Record> (*reader)(const Statement&)) {
  LUMORA_TRY(auto statement, connection.prepare(sql));
  statement.bind(1, id);
  return read_rows(statement, reader);
}

// As fetch_rows, answering the JSON array of the rows (rows_json): a course record's rows
// straight from their columns, another record's through `reader`.
template <class Record>
Result<std::string> fetch_rows_json(Connection& connection, std::string_view sql, std::string_view id) {
  LUMORA_TRY(auto statement, connection.prepare(sql));
  statement.bind(1, id);
  return rows_json<Record>(statement);
}
template <class Record>
Result<std::string> fetch_rows_json(Connection& connection, std::string_view sql, std::string_view id,
                                    Result<Record> (*reader)(const Statement&)) {
  LUMORA_TRY(auto statement, connection.prepare(sql));
  statement.bind(1, id);
  return rows_json(statement, reader);
}

}  // namespace lumora::db
