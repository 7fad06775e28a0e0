#pragma once
// A thin RAII layer over the SQLite C API.
//
// Errors read the way the whole program reports database failures:
// "error returned from database: (code: 787) FOREIGN KEY constraint failed"
// (extended result codes are on for every connection).
//
// A Connection and its Statements belong to one thread at a time; the pool hands
// connections out exclusively.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lumora::db {

class Connection;

// The error text for SQLite result code `rc` on connection `handle`.
std::string database_error(sqlite3* handle, int rc);

// True for a text of database_error's form whose code says the database could not be
// written (SQLITE_READONLY or one of its extended codes).
bool is_read_only_error(std::string_view error);

class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binding: positions count from 1, as in "?" parameters.
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::optional<std::string>& text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind_blob(int index, std::span<const std::uint8_t> bytes);
  Statement& bind_null(int index);
  // Binds every argument in order, from position 1.
  template <class... Args>
  Statement& bind_all(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }

  // Advances to the next row: true when a row is available, false when done.
  Result<bool> step();
  // Runs a statement that returns no rows to completion.
  Status run();
  // Rows changed by the last run (sqlite3_changes of the connection).
  std::int64_t changes() const;
  // Resets for another run and clears bindings; statements are reused from the cache.
  void reset();

  // Column access of the current row. The named accessors fail with the driver's
  // column texts ("no column found for name: x", "error occurred while decoding column ...").
  Result<std::string> text(std::string_view column) const;
  Result<std::optional<std::string>> optional_text(std::string_view column) const;
  Result<std::int64_t> integer(std::string_view column) const;
  std::int64_t integer_at(int index) const;
  std::string text_at(int index) const;
  bool is_null_at(int index) const;
  int column_count() const;

  // Access by index for readers that look each column up once per statement: the index of
  // a named column, the checks of the named accessors, and a view of the column's bytes
  // that lasts until the next step.
  Result<int> column_index(std::string_view column) const;
  Status expect_text_at(int index, std::string_view column) const;
  Status expect_integer_at(int index, std::string_view column) const;
  std::string_view text_view_at(int index) const;

 private:
  friend class Connection;
  Statement(sqlite3_stmt* handle, Connection* connection) : handle_(handle), connection_(connection) {}

  sqlite3_stmt* handle_ = nullptr;
  Connection* connection_ = nullptr;
  bool owned_ = true;  // cached statements are finalised by their connection
  mutable int next_column_ = 0;  // where column_index starts looking
};

struct ConnectionOptions {
  std::filesystem::path file;
  int busy_timeout_ms = 5000;
};

class Connection {
 public:
  // Opens (creating when missing) with foreign keys on, WAL, synchronous NORMAL,
  // the busy timeout and extended result codes. A file that can only be opened for reading
  // is refused with the read-only error, before anything is read: such a connection could
  // never write, even once the file is writable again, and in WAL mode it would create the
  // -wal and -shm files with the database file's read-only permissions.
  static Result<std::unique_ptr<Connection>> open(const ConnectionOptions& options);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A statement from this connection's cache (up to 100 texts), reset and unbound.
  // The cache holds one compiled statement per text: do not keep two Statements of the
  // same text alive at once on one connection.
  Result<Statement> prepare(std::string_view sql);
  // Runs one or more statements without results (sqlite3_exec).
  Status execute(std::string_view sql);
  // Runs statements separated by ";" one by one; the first failure ends the batch.
  Status execute_batch(std::string_view sql);
  // True when the connection answers a trivial query.
  bool ping();
  bool in_transaction() const;
  // True once any call on this connection failed with a read-only error. SQLite keeps the
  // state behind such an error for the connection's life, so it is not worth keeping.
  bool answered_read_only() const { return answered_read_only_; }
  // Returns the connection to a clean state: every cached statement reset and any
  // open transaction rolled back.
  void make_clean();

  sqlite3* handle() const { return handle_; }

 private:
  friend class Statement;
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  // database_error for `rc`, noting a read-only error.
  std::string failure(int rc);

  struct CachedStatement {
    sqlite3_stmt* handle;
    std::uint64_t last_used;
  };
  sqlite3* handle_;
  std::map<std::string, CachedStatement, std::less<>> cache_;
  std::uint64_t use_counter_ = 0;
  bool answered_read_only_ = false;
};

// A write transaction taken at BEGIN (BEGIN IMMEDIATE), so concurrent writers queue on the
// busy timeout instead of failing on lock upgrade. Rolled back unless committed.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& connection);
  Transaction(Transaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  Status commit();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

}  // namespace lumora::db
