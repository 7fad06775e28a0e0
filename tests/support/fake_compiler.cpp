/*
 * Runs the scripted HTTP server behind FakeCompiler. The constructor binds a loopback listener on
 * a kernel-chosen port and starts one thread in serve, which accepts connections one after another
 * and passes each to handle. handle reads and records the request, calls the observer, takes the
 * next queued answer or the default, writes it with the scripted framing and ends the connection
 * as scripted. The test thread and the server thread share the queue, default, record, observer
 * and stop flag under mutex_. stop sets the flag and wakes any wait so that the thread can be
 * joined.
 */
#include "support/fake_compiler.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace lumora::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The whole request, head and body, must arrive within this time; read_request measures it from a
// single deadline.
constexpr std::chrono::milliseconds kReadLimit{10'000};
// How long a reset waits after the last byte sent, so that the client has read it before
// the reset discards what is still in flight.
constexpr std::chrono::milliseconds kBeforeReset{150};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return std::string(text);
}

// Reads more bytes into `buffer`; false on end, error or the read limit.
bool read_more(int fd, std::string& buffer, Clock::time_point deadline) {
  // Polls only for the time left until the deadline, then takes at most 64 KiB per call.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
  char chunk[1 << 16];
  const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of SIGPIPE.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<RecordedRequest> read_request(int fd) {
  const auto deadline = Clock::now() + kReadLimit;
  std::string buffer;
  std::size_t head_end;
  // Reads until the blank line that ends the head; any bytes after it already belong to the body.
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (!read_more(fd, buffer, deadline)) return std::nullopt;
  }
  RecordedRequest request;
  std::string_view head(buffer.data(), head_end);
  const auto line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const auto first_space = request_line.find(' ');
  const auto second_space = request_line.find(' ', first_space + 1);
  request.method = std::string(request_line.substr(0, first_space));
  request.path = std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
  std::size_t at = line_end == std::string_view::npos ? head.size() : line_end + 2;
  while (at < head.size()) {
    auto end = head.find("\r\n", at);
    if (end == std::string_view::npos) end = head.size();
    const auto line = head.substr(at, end - at);
    // Header names are lower-cased and values trimmed; a line without a colon is skipped.
    if (const auto colon = line.find(':'); colon != std::string_view::npos)
      request.headers.emplace_back(lower(std::string(line.substr(0, colon))), trim(line.substr(colon + 1)));
    at = end + 2;
  }
  // A client that expects 100 Continue is answered before the body is read, since such a client
  // may hold its body back until then.
  if (const auto expect = request.header("expect"); expect && lower(*expect) == "100-continue")
    send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n");
  std::size_t length = 0;
  if (const auto value = request.header("content-length")) length = std::stoul(*value);
  request.body = buffer.substr(head_end + 4);
  // A body cut short by the deadline or a close is still returned with what arrived, so the
  // request is recorded anyway.
  while (request.body.size() < length) {
    if (!read_more(fd, request.body, deadline)) break;
  }
  return request;
}

// True once the client has closed its end (or the connection failed).
bool peer_gone(int fd) {
  // A zero-timeout poll: POLLRDHUP reports a half-close, and otherwise a one-byte peek that reads
  // nothing means end of stream.
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
  char byte;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

void reset(int fd) {
  // Lingering with zero time makes the later close, done in serve, send a reset instead of a
  // normal close.
  linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

std::string chunked_body(std::string_view body, std::size_t chunk_size) {
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += chunk_size) {
    const auto piece = body.substr(at, chunk_size);
    char size[32];
    // Example: a 10-byte body in 7-byte chunks gives "7\r\n", seven bytes, "\r\n", "3\r\n", three
    // bytes, "\r\n", then the final "0\r\n\r\n"; an empty body gives only the final part.
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out += size;
    out += piece;
    out += "\r\n";
  }
  return out + "0\r\n\r\n";
}

}  // namespace

// A linear search in arrival order: the first header of that name wins, and the name must already
// be in lower case to match.
std::optional<std::string> RecordedRequest::header(std::string_view lower_case_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_case_name) return value;
  }
  return std::nullopt;
}

FakeAnswer FakeAnswer::package(std::string bytes) {
  FakeAnswer a;
  a.body = std::move(bytes);
  return a;
}

FakeAnswer FakeAnswer::echo_body() {
  FakeAnswer a;
  a.echo = true;
  return a;
}

FakeAnswer FakeAnswer::error(int status, std::string reason, std::string body) {
  FakeAnswer a;
  a.status = status;
  a.reason = std::move(reason);
  a.body = std::move(body);
  return a;
}

FakeAnswer FakeAnswer::redirect(int status, std::string reason, std::string location) {
  // Built on error, so the body reads "moved to <location>" and the Location header is added on
  // top.
  FakeAnswer a = error(status, std::move(reason), "moved to " + location);
  a.headers.emplace_back("Location", std::move(location));
  return a;
}

FakeAnswer FakeAnswer::short_body(std::string sent, std::size_t announced) {
  FakeAnswer a = package(std::move(sent));
  a.announced_length = announced;
  return a;
}

FakeAnswer FakeAnswer::reset_at_once() {
  FakeAnswer a;
  a.silent = true;
  a.ending = Ending::reset;
  return a;
}

FakeAnswer FakeAnswer::stall_at_once(std::chrono::milliseconds stall_for) {
  FakeAnswer a;
  a.silent = true;
  a.ending = Ending::stall;
  a.stall_for = stall_for;
  return a;
}

FakeAnswer FakeAnswer::reset_during_body(std::string sent, std::size_t announced) {
  FakeAnswer a = short_body(std::move(sent), announced);
  a.ending = Ending::reset;
  return a;
}

FakeAnswer FakeAnswer::stall_during_body(std::string sent, std::size_t announced,
                                         std::chrono::milliseconds stall_for) {
  FakeAnswer a = short_body(std::move(sent), announced);
  a.ending = Ending::stall;
  a.stall_for = stall_for;
  return a;
}

FakeAnswer FakeAnswer::chunked(std::string bytes, std::size_t chunk_size) {
  FakeAnswer a = package(std::move(bytes));
  a.framing = Framing::chunked;
  // Clamped to at least 1 so that chunked_body always advances.
  a.chunk_size = std::max<std::size_t>(1, chunk_size);
  return a;
}

FakeAnswer FakeAnswer::close_delimited(std::string bytes) {
  FakeAnswer a = package(std::move(bytes));
  a.framing = Framing::close_delimited;
  return a;
}

// Sends `sent` filler bytes instead of a body; with no announced length, closing the connection
// marks the end.
FakeAnswer FakeAnswer::filler(std::uint64_t sent, std::optional<std::size_t> announced) {
  FakeAnswer a;
  a.filler_bytes = sent;
  a.announced_length = announced;
  if (!announced) a.framing = Framing::close_delimited;
  return a;
}

FakeCompiler::FakeCompiler(Limits limits) : limits_(limits) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("fake compiler: socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  // Port 0 lets the kernel choose; getsockname reads the chosen port back into port_.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(listener_);
    throw std::runtime_error("fake compiler: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // The thread starts last, once listener_ and port_ are set; a failing constructor throws before
  // any thread exists.
  thread_ = std::thread([this] { serve(); });
}

FakeCompiler::~FakeCompiler() { stop(); }

std::string FakeCompiler::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeCompiler::queue(FakeAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

void FakeCompiler::set_default(FakeAnswer answer) {
  std::lock_guard lock(mutex_);
  default_answer_ = std::move(answer);
}

void FakeCompiler::on_request(std::function<void(const RecordedRequest&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<RecordedRequest> FakeCompiler::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeCompiler::stop() {
  {
    // Setting the flag and notifying wakes a reset or stall wait in handle, and serve sees the
    // flag within one 50 ms poll. A second call finds the thread already joined and the listener
    // already closed.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopping_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

bool FakeCompiler::wait_for(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return !stopping_.wait_for(lock, duration, [this] { return stop_; });
}

FakeAnswer FakeCompiler::next_answer() {
  std::lock_guard lock(mutex_);
  // Queued answers are used once each, in order; the default is copied and stays in place.
  if (answers_.empty()) return default_answer_;
  FakeAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void FakeCompiler::serve() {
  const auto end = Clock::now() + limits_.lifetime;
  std::size_t served = 0;
  // Every accepted connection counts toward max_connections, even one whose request never arrives
  // in full.
  while (served < limits_.max_connections && Clock::now() < end) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    ++served;
    // Connections are served one at a time; the next one is accepted only after this one is
    // closed.
    handle(connection);
    ::close(connection);
  }
}

void FakeCompiler::handle(int connection) {
  auto request = read_request(connection);
  if (!request) return;
  std::function<void(const RecordedRequest&)> observer;
  {
    std::lock_guard lock(mutex_);
    // Recorded before answering, so requests() shows the request even when the answer fails to
    // send.
    requests_.push_back(*request);
    observer = observer_;
  }
  // Called outside the lock, so the observer may itself call queue or requests without
  // deadlocking.
  if (observer) observer(*request);

  FakeAnswer answer = next_answer();
  if (answer.echo) answer.body = request->body;
  if (!answer.silent) {
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
    switch (answer.framing) {
      case FakeAnswer::Framing::content_length:
        // Example: short_body("abc", 10) announces 10 bytes while sending 3. filler(5000) without
        // an announced length uses close-delimited framing and sends no Content-Length.
        head += "Content-Length: " +
                std::to_string(answer.announced_length.value_or(answer.body.size() + answer.filler_bytes)) + "\r\n";
        break;
      case FakeAnswer::Framing::chunked:
        head += "Transfer-Encoding: chunked\r\n";
        break;
      case FakeAnswer::Framing::close_delimited:
        break;
    }
    for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    const bool is_chunked = answer.framing == FakeAnswer::Framing::chunked;
    // Head and body go out in one send; if it fails, the answer ends without its scripted ending.
    if (!send_all(connection, head + (is_chunked ? chunked_body(answer.body, answer.chunk_size) : answer.body)))
      return;
    // Filler goes out in 64 KiB pieces of 'x', so even a huge count needs no large buffer.
    const std::string filler(std::size_t{1} << 16, 'x');
    for (std::uint64_t left = answer.filler_bytes; left > 0;) {
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, filler.size()));
      if (!send_all(connection, std::string_view(filler).substr(0, piece))) return;
      left -= piece;
    }
  }
  switch (answer.ending) {
    case FakeAnswer::Ending::close:
      ::shutdown(connection, SHUT_WR);
      break;
    case FakeAnswer::Ending::reset:
      // Waits first so the client can read what was sent; the wait ends early when the server
      // stops.
      wait_for(kBeforeReset);
      reset(connection);
      break;
    case FakeAnswer::Ending::stall: {
      // Ends early when the client gives up, so the next connection is served at once.
      const auto until = Clock::now() + answer.stall_for;
      // Checked every 20 ms, the stall ends when its time is up, when the client hangs up or when
      // the server stops.
      while (Clock::now() < until && !peer_gone(connection) && wait_for(std::chrono::milliseconds(20))) {
      }
      break;
    }
  }
}

}  // namespace lumora::testing
