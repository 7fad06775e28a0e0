/*
 * Lends SQLite connections to threads in the order they asked. acquire takes a ticket, waits until
 * it is first in line and an idle connection or a free slot exists, then reuses the newest idle
 * connection after a ping or opens a new one outside the lock. A PooledConnection holds a
 * shared_ptr to the pool, so the pool outlives every loan, and gives the connection back when
 * destroyed. open_count_ counts idle, lent and half-opened connections together, and every path
 * that discards one decrements it.
 */
#include "db/pool.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "util/loggers.h"

namespace lumora::db {

using Clock = std::chrono::steady_clock;

PooledConnection::PooledConnection(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> connection,
                                   Clock::time_point opened_at)
    : pool_(std::move(pool)), connection_(std::move(connection)), opened_at_(opened_at) {}

PooledConnection::PooledConnection(PooledConnection&& other) noexcept
    : pool_(std::move(other.pool_)), connection_(std::move(other.connection_)), opened_at_(other.opened_at_) {}

PooledConnection::~PooledConnection() {
  // A moved-from handle has empty pointers and gives nothing back.
  if (pool_ && connection_) pool_->give_back(std::move(connection_), opened_at_);
}

Pool::Pool(ConnectionOptions options, PoolSettings settings)
    : options_(std::move(options)), settings_(settings) {}

Result<std::shared_ptr<Pool>> Pool::open(ConnectionOptions options, PoolSettings settings) {
  // The pool must be owned by a shared_ptr before acquire, because acquire calls shared_from_this.
  auto pool = std::make_shared<Pool>(std::move(options), settings);
  LUMORA_TRY(auto first, pool->acquire());
  (void)first;  // returned to the pool when it goes out of scope
  return pool;
}

void Pool::drop_expired_locked(Clock::time_point now) {
  const auto expired = [&](const Idle& idle) {
    // With the defaults, a connection idle for 10 minutes or opened 30 minutes ago is dropped,
    // whichever comes first.
    return now - idle.idle_since >= settings_.idle_timeout || now - idle.opened_at >= settings_.max_lifetime;
  };
  const auto before = idle_.size();
  std::erase_if(idle_, expired);
  // Erasing an Idle closes its connection, and the count falls by the number removed.
  open_count_ -= before - idle_.size();
}

Result<PooledConnection> Pool::acquire() {
  const auto started = Clock::now();
  const auto deadline = started + settings_.acquire_timeout;
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  waiters_.push_back(ticket);
  const auto leave_queue = [&] {
    std::erase(waiters_, ticket);
    // Every waiter wakes to check whether it is now first in line.
    available_.notify_all();
  };

  while (true) {
    const bool served = available_.wait_until(lock, deadline, [&] {
      // Expired idle connections are dropped before each check, so they free slots instead of
      // being handed out.
      drop_expired_locked(Clock::now());
      return waiters_.front() == ticket && (!idle_.empty() || open_count_ < settings_.max_connections);
    });
    if (!served) {
      leave_queue();
      return fail("pool timed out while waiting for an open connection");
    }

    std::unique_ptr<Connection> connection;
    Clock::time_point opened_at;
    if (!idle_.empty()) {
      // The back is the most recently returned connection, so older ones stay at the front and age
      // out by idle_timeout.
      connection = std::move(idle_.back().connection);
      opened_at = idle_.back().opened_at;
      idle_.pop_back();
      // The ping runs without the lock, so other threads can return or wait meanwhile.
      lock.unlock();
      if (!connection->ping()) {
        connection.reset();
        lock.lock();
        --open_count_;
        // Decrementing frees the slot, so the next round can open a fresh connection if nothing is
        // idle.
        continue;  // still first in line: try again
      }
    } else {
      // The slot is reserved before unlocking, so concurrent opens cannot exceed max_connections.
      ++open_count_;
      lock.unlock();
      auto opened = Connection::open(options_);
      if (!opened) {
        lock.lock();
        --open_count_;
        leave_queue();
        return fail(std::move(opened).error());
      }
      connection = std::move(*opened);
      opened_at = Clock::now();
    }

    lock.lock();
    // The ticket leaves the queue only once a connection is in hand, so no later waiter overtakes
    // during a ping or open.
    leave_queue();
    lock.unlock();
    const auto waited = Clock::now() - started;
    // With the default of 2000 ms, a wait of 2.5 s is logged as 2500 ms.
    if (waited > settings_.slow_acquire) {
      db_logger()->warn("acquired a connection after {} ms",
                        std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
    }
    return PooledConnection(shared_from_this(), std::move(connection), opened_at);
  }
}

void Pool::give_back(std::unique_ptr<Connection> connection, Clock::time_point opened_at) {
  // Cleaning happens before the lock is taken, so a rollback does not hold up other threads.
  connection->make_clean();
  const auto now = Clock::now();
  std::lock_guard lock(mutex_);
  // After a read-only error only a fresh connection sees the files as they are now.
  if (connection->answered_read_only() || now - opened_at >= settings_.max_lifetime) {
    connection.reset();
    --open_count_;
  } else {
    // The returned connection goes to the back with idle_since set to now, so it is the next one
    // handed out.
    idle_.push_back(Idle{std::move(connection), opened_at, now});
  }
  drop_expired_locked(now);
  // Every waiter is notified, because only the one first in line may take the connection.
  available_.notify_all();
}

}  // namespace lumora::db
