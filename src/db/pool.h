#pragma once
// The shared SQLite connection pool.
//
// Thread-safe. Connections open on demand up to `max_connections`; waiters are served in
// the order in which they asked; a connection is pinged before it is handed out and comes
// back clean (statements reset, any open transaction rolled back), so no command can leave
// a half-finished transaction behind for the next one. A connection that answered a
// read-only error is closed when it comes back, so that writes work again as soon as the
// files are writable again, without a restart.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "db/sqlite.h"
#include "util/result.h"

namespace lumora::db {

struct PoolSettings {
  std::size_t max_connections = 10;
  std::chrono::milliseconds acquire_timeout{30'000};
  std::chrono::milliseconds idle_timeout{600'000};
  std::chrono::milliseconds max_lifetime{1'800'000};
  std::chrono::milliseconds slow_acquire{2'000};
};

class Pool;

// A connection borrowed from the pool; returned when destroyed.
class PooledConnection {
 public:
  PooledConnection(PooledConnection&& other) noexcept;
  PooledConnection& operator=(PooledConnection&&) = delete;
  ~PooledConnection();
  Connection& operator*() const { return *connection_; }
  Connection* operator->() const { return connection_.get(); }

 private:
  friend class Pool;
  PooledConnection(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> connection,
                   std::chrono::steady_clock::time_point opened_at);
  std::shared_ptr<Pool> pool_;
  std::unique_ptr<Connection> connection_;
  std::chrono::steady_clock::time_point opened_at_;
};

class Pool : public std::enable_shared_from_this<Pool> {
 public:
  // Opens the pool and makes one connection at once, so a database that cannot be
  // opened fails here with the driver's text.
  static Result<std::shared_ptr<Pool>> open(ConnectionOptions options, PoolSettings settings = {});

  // Waits (in order of arrival) up to the acquire timeout for a connection;
  // fails with "pool timed out while waiting for an open connection".
  Result<PooledConnection> acquire();

  Pool(ConnectionOptions options, PoolSettings settings);

 private:
  friend class PooledConnection;
  struct Idle {
    std::unique_ptr<Connection> connection;
    std::chrono::steady_clock::time_point opened_at;
    std::chrono::steady_clock::time_point idle_since;
  };
  void give_back(std::unique_ptr<Connection> connection, std::chrono::steady_clock::time_point opened_at);
  void drop_expired_locked(std::chrono::steady_clock::time_point now);

  const ConnectionOptions options_;
  const PoolSettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable available_;
  std::deque<Idle> idle_;
  std::size_t open_count_ = 0;       // idle + lent + being opened
  std::uint64_t next_ticket_ = 0;    // FIFO order of waiters
  std::deque<std::uint64_t> waiters_;  // tickets of waiting acquirers, first served first
};

}  // namespace lumora::db
