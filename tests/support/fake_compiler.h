#pragma once
// A stand-in for the compilation service, for tests: an HTTP/1.1 server on 127.0.0.1 with
// an ephemeral port that records every request and answers each as the test scripted it.
//
// Bounded: it serves one connection at a time, at most `max_connections` in all, and
// stops by itself when `lifetime` has passed; a scripted stall ends early when the server
// stops or the client hangs up. Every answer closes its connection, so no request rides on an earlier one.
//
// Thread-safe: queue answers and read the record from the test's thread while the server
// thread serves.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumora::testing {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order received
  std::string body;

  std::optional<std::string> header(std::string_view lower_case_name) const;
};

struct FakeAnswer {
  enum class Framing { content_length, chunked, close_delimited };
  enum class Ending { close, reset, stall };

  int status = 200;
  std::string reason = "OK";
  std::string body;
  bool echo = false;  // the body is the request's body
  Framing framing = Framing::content_length;
  std::optional<std::size_t> announced_length;  // Content-Length sent; body size when absent
  std::size_t chunk_size = 7;
  bool silent = false;  // nothing at all is sent before the ending
  Ending ending = Ending::close;
  std::chrono::milliseconds stall_for{20'000};

  static FakeAnswer package(std::string bytes);
  static FakeAnswer echo_body();
  static FakeAnswer error(int status, std::string reason, std::string body);
  // Announces `announced` bytes, sends `sent`, then closes cleanly.
  static FakeAnswer short_body(std::string sent, std::size_t announced);
  // No answer: the connection is reset, or stalls, before any byte is sent.
  static FakeAnswer reset_at_once();
  static FakeAnswer stall_at_once(std::chrono::milliseconds stall_for);
  // A 200 answer announcing `announced` bytes that sends `sent` and then resets or stalls.
  static FakeAnswer reset_during_body(std::string sent, std::size_t announced);
  static FakeAnswer stall_during_body(std::string sent, std::size_t announced, std::chrono::milliseconds stall_for);
  static FakeAnswer chunked(std::string bytes, std::size_t chunk_size = 7);
  static FakeAnswer close_delimited(std::string bytes);
};

struct FakeCompilerLimits {
  std::size_t max_connections = 64;
  std::chrono::milliseconds lifetime{60'000};
};

class FakeCompiler {
 public:
  using Limits = FakeCompilerLimits;

  explicit FakeCompiler(Limits limits = {});
  ~FakeCompiler();
  FakeCompiler(const FakeCompiler&) = delete;
  FakeCompiler& operator=(const FakeCompiler&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:{port}"
  std::string url() const;

  // Answers are used in the order queued; with none queued, the default answer (an echo).
  void queue(FakeAnswer answer);
  void set_default(FakeAnswer answer);
  // Called on the server thread for each request, once it is recorded.
  void on_request(std::function<void(const RecordedRequest&)> observer);

  std::vector<RecordedRequest> requests() const;
  // Stops serving and joins the server thread; also done by the destructor.
  void stop();

 private:
  void serve();
  void handle(int connection);
  FakeAnswer next_answer();
  // False when the server stopped during the wait.
  bool wait_for(std::chrono::milliseconds duration);

  Limits limits_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stop_ = false;
  std::deque<FakeAnswer> answers_;
  FakeAnswer default_answer_ = FakeAnswer::echo_body();
  std::vector<RecordedRequest> requests_;
  std::function<void(const RecordedRequest&)> observer_;
  std::thread thread_;
};

}  // namespace lumora::testing
