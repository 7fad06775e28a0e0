#include "db/sqlite.h"

#include <sqlite3.h>

#include <charconv>

#include <fmt/format.h>

namespace lumora::db {

namespace {

constexpr std::size_t kStatementCacheSize = 100;

std::string decode_error(std::string_view column, std::string_view wanted, int found_type) {
  const char* found = found_type == SQLITE_NULL      ? "NULL"
                      : found_type == SQLITE_INTEGER ? "INTEGER"
                      : found_type == SQLITE_FLOAT   ? "REAL"
                      : found_type == SQLITE_TEXT    ? "TEXT"
                                                     : "BLOB";
  return fmt::format("error occurred while decoding column \"{}\": mismatched types; expected {}, found {}", column,
                     wanted, found);
}

}  // namespace

std::string database_error(sqlite3* handle, int rc) {
  // Without a handle the text is SQLite's generic one for rc; with one it is the handle's last
  // message and its extended code.
  const char* message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
  const int code = handle != nullptr ? sqlite3_extended_errcode(handle) : rc;
  return fmt::format("error returned from database: (code: {}) {}", code, message);
}

bool is_read_only_error(std::string_view error) {
  constexpr std::string_view prefix = "error returned from database: (code: ";
  if (!error.starts_with(prefix)) return false;
  error.remove_prefix(prefix.size());
  int code = 0;
  const char* const last = error.data() + error.size();
  const auto [end, failed] = std::from_chars(error.data(), last, code);
  // The low byte of an extended code is its primary code, so every read-only variant matches: 264
  // & 0xff is 8, SQLITE_READONLY. The digits must end at ")".
  return failed == std::errc() && end != last && *end == ')' && (code & 0xff) == SQLITE_READONLY;
}

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : handle_(other.handle_), connection_(other.connection_), owned_(other.owned_), next_column_(other.next_column_) {
  other.handle_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // Running the destructor first releases this object's own handle, finalizing or resetting it,
    // before it takes over the other's.
    this->~Statement();
    handle_ = other.handle_;
    connection_ = other.connection_;
    owned_ = other.owned_;
    next_column_ = other.next_column_;
    other.handle_ = nullptr;
  }
  return *this;
}

Statement::~Statement() {
  if (handle_ == nullptr) return;
  // Cache entries belong to the Connection, which finalizes them; a borrowed one is only reset and
  // cleared, so the next prepare of its text finds it idle.
  if (owned_) {
    sqlite3_finalize(handle_);
  } else {
    sqlite3_reset(handle_);
    sqlite3_clear_bindings(handle_);
  }
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLite binds NULL for a null pointer; an empty view (whose data() may be null) is the empty text.
  sqlite3_bind_text64(handle_, index, text.data() != nullptr ? text.data() : "", text.size(), SQLITE_TRANSIENT,
                      SQLITE_UTF8);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  return text ? bind(index, std::string_view(*text)) : bind_null(index);
}

Statement& Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(handle_, index, value);
  return *this;
}

Statement& Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  // A null pointer would bind NULL; an empty blob must stay an (empty) value.
  static constexpr std::uint8_t empty = 0;
  sqlite3_bind_blob64(handle_, index, bytes.data() != nullptr ? bytes.data() : &empty, bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind_null(int index) {
  sqlite3_bind_null(handle_, index);
  return *this;
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(handle_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message is taken before the reset so it describes this step's failure; the reset leaves
  // the handle ready to run again.
  std::string error = connection_->failure(rc);
  sqlite3_reset(handle_);
  return fail(std::move(error));
}

// Steps to the end and drops any rows; on an error, step has already reset the handle.
Status Statement::run() {
  while (true) {
    LUMORA_TRY(const bool row, step());
    if (!row) break;
  }
  sqlite3_reset(handle_);
  return {};
}

// The count belongs to the connection's most recent finished INSERT, UPDATE or DELETE, so it must
// be read right after run.
std::int64_t Statement::changes() const { return sqlite3_changes64(connection_->handle()); }

void Statement::reset() {
  sqlite3_reset(handle_);
  sqlite3_clear_bindings(handle_);
}

Result<int> Statement::column_index(std::string_view column) const {
  // Row readers take the columns in table order, so the search starts after the last one
  // found and usually ends at its first comparison.
  const int count = sqlite3_column_count(handle_);
  for (int k = 0; k < count; ++k) {
    // With columns id, name, created_at, finding name at 1 sets next_column_ to 2, so created_at
    // matches first; the modulo wraps to cover every column once.
    const int i = (next_column_ + k) % count;
    if (column == sqlite3_column_name(handle_, i)) {
      next_column_ = i + 1;
      return i;
    }
  }
  return fail(fmt::format("no column found for name: {}", column));
}

Status Statement::expect_text_at(int index, std::string_view column) const {
  const int type = sqlite3_column_type(handle_, index);
  if (type != SQLITE_TEXT && type != SQLITE_BLOB) return fail(decode_error(column, "TEXT", type));
  return {};
}

Status Statement::expect_integer_at(int index, std::string_view column) const {
  const int type = sqlite3_column_type(handle_, index);
  if (type != SQLITE_INTEGER) return fail(decode_error(column, "INTEGER", type));
  return {};
}

Result<std::string> Statement::text(std::string_view column) const {
  LUMORA_TRY(const int index, column_index(column));
  LUMORA_CHECK(expect_text_at(index, column));
  return text_at(index);
}

Result<std::optional<std::string>> Statement::optional_text(std::string_view column) const {
  LUMORA_TRY(const int index, column_index(column));
  // NULL answers an empty optional before the type check, so only a non-NULL value must be text.
  if (is_null_at(index)) return std::optional<std::string>();
  LUMORA_CHECK(expect_text_at(index, column));
  return std::optional<std::string>(text_at(index));
}

Result<std::int64_t> Statement::integer(std::string_view column) const {
  LUMORA_TRY(const int index, column_index(column));
  LUMORA_CHECK(expect_integer_at(index, column));
  return integer_at(index);
}

std::int64_t Statement::integer_at(int index) const { return sqlite3_column_int64(handle_, index); }

std::string Statement::text_at(int index) const { return std::string(text_view_at(index)); }

std::string_view Statement::text_view_at(int index) const {
  // Reading column_blob before column_bytes gives the raw bytes with no conversion; a null pointer
  // gives an empty view, and any view lasts only until the next step or reset.
  const auto* data = static_cast<const char*>(sqlite3_column_blob(handle_, index));
  const int size = sqlite3_column_bytes(handle_, index);
  return data != nullptr ? std::string_view(data, static_cast<std::size_t>(size)) : std::string_view();
}

bool Statement::is_null_at(int index) const { return sqlite3_column_type(handle_, index) == SQLITE_NULL; }

int Statement::column_count() const { return sqlite3_column_count(handle_); }

// ---- Connection ----

Result<std::unique_ptr<Connection>> Connection::open(const ConnectionOptions& options) {
  sqlite3* handle = nullptr;
  // NOMUTEX leaves the connection without SQLite's own locking, so only one thread at a time may
  // use it.
  const int rc = sqlite3_open_v2(options.file.c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string error = database_error(handle, rc);
    // A failed open can still hand back a handle, so its message is taken before close_v2 frees
    // it.
    sqlite3_close_v2(handle);
    return fail(std::move(error));
  }
  // SQLite falls back to read-only when the file cannot be written; that is refused here with the
  // read-only text that is_read_only_error recognizes.
  if (sqlite3_db_readonly(handle, "main") == 1) {
    sqlite3_close_v2(handle);
    return fail(database_error(nullptr, SQLITE_READONLY));
  }
  std::unique_ptr<Connection> connection(new Connection(handle));
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, options.busy_timeout_ms);
  // foreign_keys and synchronous hold only per connection, so every connection sets them, not just
  // the one that runs the schema batch.
  LUMORA_CHECK(connection->execute("PRAGMA foreign_keys = ON"));
  LUMORA_CHECK(connection->execute("PRAGMA journal_mode = WAL"));
  LUMORA_CHECK(connection->execute("PRAGMA synchronous = NORMAL"));
  return connection;
}

Connection::~Connection() {
  for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.handle);
  sqlite3_close_v2(handle_);
}

Result<Statement> Connection::prepare(std::string_view sql) {
  if (auto found = cache_.find(sql); found != cache_.end()) {
    found->second.last_used = ++use_counter_;
    sqlite3_reset(found->second.handle);
    sqlite3_clear_bindings(found->second.handle);
    Statement statement(found->second.handle, this);
    statement.owned_ = false;
    return statement;
  }
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &raw, nullptr);
  if (rc != SQLITE_OK) return fail(failure(rc));
  // At capacity, a linear scan finds the entry with the smallest last_used, and that entry is
  // finalized before the new one goes in.
  if (cache_.size() >= kStatementCacheSize) {
    auto oldest = cache_.begin();
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    }
    sqlite3_finalize(oldest->second.handle);
    cache_.erase(oldest);
  }
  cache_.emplace(std::string(sql), CachedStatement{raw, ++use_counter_});
  Statement statement(raw, this);
  statement.owned_ = false;
  return statement;
}

Status Connection::execute(std::string_view sql) {
  const std::string text(sql);
  const int rc = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(failure(rc));
  return {};
}

Status Connection::execute_batch(std::string_view sql) {
  std::size_t start = 0;
  while (start < sql.size()) {
    std::size_t end = sql.find(';', start);
    if (end == std::string_view::npos) end = sql.size();
    const std::string_view piece = sql.substr(start, end - start);
    // Splits on every ";". A piece that holds only blanks, such as one after the final ";", is
    // skipped, and the first failing piece stops the batch.
    if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos) LUMORA_CHECK(execute(piece));
    start = end + 1;
  }
  return {};
}

std::string Connection::failure(int rc) {
  if ((sqlite3_extended_errcode(handle_) & 0xff) == SQLITE_READONLY) answered_read_only_ = true;
  return database_error(handle_, rc);
}

bool Connection::ping() { return execute("SELECT 1").has_value(); }

bool Connection::in_transaction() const { return sqlite3_get_autocommit(handle_) == 0; }

// Resets every cached statement and rolls back an open transaction, so the next user of the
// connection starts with neither.
void Connection::make_clean() {
  for (auto& [sql, cached] : cache_) {
    sqlite3_reset(cached.handle);
    sqlite3_clear_bindings(cached.handle);
  }
  if (in_transaction()) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// ---- Transaction ----

Result<Transaction> Transaction::begin(Connection& connection) {
  // IMMEDIATE takes the write lock at begin, so a busy or read-only database fails here rather
  // than at the first write.
  LUMORA_CHECK(connection.execute("BEGIN IMMEDIATE"));
  return Transaction(connection);
}

Transaction::~Transaction() {
  if (connection_ != nullptr && connection_->in_transaction())
    sqlite3_exec(connection_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

Status Transaction::commit() {
  Connection* connection = connection_;
  // Cleared before COMMIT so the destructor never acts afterwards; a COMMIT that fails but leaves
  // the transaction open, for example when busy, is rolled back here.
  connection_ = nullptr;
  auto committed = connection->execute("COMMIT");
  if (!committed && connection->in_transaction())
    sqlite3_exec(connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  return committed;
}

}  // namespace lumora::db
