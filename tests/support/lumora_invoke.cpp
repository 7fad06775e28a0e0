// lumora-invoke: drives the real dispatcher from JSON lines on stdin (a test tool; never
// installed). It starts the state exactly as the application does, on the folders that
// HOME, XDG_DATA_HOME and XDG_CONFIG_HOME select.
//
// Input, one JSON object per line:
//   {"cmd": NAME, "args": VALUE}      call NAME with VALUE as the body, wait for the answer
//   {"cmd": NAME, "raw": "<base64>"}  call NAME with a raw byte body
//   {"parallel": [{"cmd":…,"args":…}, …]}  start all at once; print answers in listed order
//   {"dialog": "/a/path" | null | "scheme://location"}  queue the next dialog's answer
// Output, one line per call: {"ok":TEXT} (the answer's JSON text as produced),
// {"err":"…"}, or {"bytes":"<base64>"}; preceded by one {"host":{…}} line per request the
// scripted host received during the call. Each line is flushed before the next is read.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "app/init_app_state.h"
#include "app/logging.h"
#include "commands/dispatch.h"
#include "support/base64_decode.h"
#include "support/scripted_host.h"
#include "util/base64.h"
#include "util/huge_pages.h"
#include "util/json.h"
#include "util/json_scan.h"

namespace {

using namespace lumora;

std::string answer_line(const Answer& answer) {
  if (!answer.ok) return "{\"err\":" + json_quote(answer.error) + "}";
  if (answer.reply.kind == Reply::Kind::raw_bytes) return "{\"bytes\":\"" + base64_encode(answer.reply.body) + "\"}";
  return "{\"ok\":" + answer.reply.body + "}";
}

std::future<Answer> start_call(const CommandEnv& env, const std::string& name, CallBody body) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  if (!dispatch_command(env, name, std::move(body), [promise](Answer a) { promise->set_value(std::move(a)); }))
    promise->set_value(Answer{false, {}, not_found_error(name)});
  return future;
}

void print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void print_host_requests(testing::ScriptedHost& host) {
  for (const auto& request : host.take_requests()) print(testing::host_request_line(request));
}

std::optional<std::string_view> member(const ScannedObject& object, std::string_view key) {
  for (const auto& m : object) {
    if (m.key == key) return m.value_text;
  }
  return std::nullopt;
}

Result<std::pair<std::string, CallBody>> read_call(const ScannedObject& line) {
  auto cmd_text = member(line, "cmd");
  if (!cmd_text) return fail("a call needs \"cmd\"");
  LUMORA_TRY(const json cmd, parse_json(*cmd_text));
  if (!cmd.is_string()) return fail("\"cmd\" must be a string");
  if (auto raw = member(line, "raw")) {
    LUMORA_TRY(const json encoded, parse_json(*raw));
    auto bytes = encoded.is_string() ? base64_decode(encoded.get<std::string>()) : std::nullopt;
    if (!bytes) return fail("\"raw\" must be base64 text");
    return std::pair{cmd.get<std::string>(), CallBody::raw(std::string(bytes->begin(), bytes->end()))};
  }
  const auto args = member(line, "args").value_or("{}");
  // The line's buffer is read over by the next line: the call takes a copy of its arguments.
  std::string body;
  reserve_in_huge_pages(body, args.size());
  body.append(args);
  return std::pair{cmd.get<std::string>(), CallBody::json(std::move(body))};
}

void handle_line(const CommandEnv& env, testing::ScriptedHost& host, std::string_view text) {
  auto scanned = scan_json_object(text);
  if (!scanned || !scanned->is_object()) {
    print("{\"err\":" + json_quote("invalid driver line: " + (scanned ? "not an object" : scanned.error())) + "}");
    return;
  }
  if (auto dialog = member(*scanned, "dialog")) {
    auto value = parse_json(*dialog);
    if (!value || !(value->is_string() || value->is_null())) {
      print("{\"err\":\"invalid driver line: dialog must be a string or null\"}");
    } else if (value->is_null()) {
      host.queue_cancel();
    } else if (const auto where = value->get<std::string>(); where.find("://") != std::string::npos) {
      host.queue_location(where);
    } else {
      host.queue_path(where);
    }
    return;
  }
  if (auto parallel = member(*scanned, "parallel")) {
    auto calls = parse_json(*parallel);
    if (!calls || !calls->is_array()) {
      print("{\"err\":\"invalid driver line: parallel must be an array\"}");
      return;
    }
    std::vector<std::future<Answer>> answers;
    for (const auto& call : *calls) {
      const std::string call_text = dump_json(call);  // the scanned views point into it
      auto element = scan_json_object(call_text);
      auto parsed = element ? read_call(*element) : fail(element.error());
      if (!parsed) {
        std::promise<Answer> refused;
        refused.set_value(Answer{false, {}, "invalid driver line: " + parsed.error()});
        answers.push_back(refused.get_future());
        continue;
      }
      answers.push_back(start_call(env, parsed->first, std::move(parsed->second)));
    }
    std::vector<Answer> done;
    for (auto& answer : answers) done.push_back(answer.get());
    print_host_requests(host);
    for (const auto& answer : done) print(answer_line(answer));
    return;
  }
  auto call = read_call(*scanned);
  if (!call) {
    print("{\"err\":" + json_quote("invalid driver line: " + call.error()) + "}");
    return;
  }
  const Answer answer = start_call(env, call->first, std::move(call->second)).get();
  print_host_requests(host);
  print(answer_line(answer));
}

}  // namespace

// Anonymous memory for one growing buffer: it grows where it is or is moved whole by the
// kernel, never copied, and asks for huge pages, as each fresh small page costs a fault.
class GrowingMapping {
 public:
  GrowingMapping() = default;
  GrowingMapping(const GrowingMapping&) = delete;
  GrowingMapping& operator=(const GrowingMapping&) = delete;
  ~GrowingMapping() {
    if (data_ != nullptr) ::munmap(data_, size_);
  }

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Keeps the contents; throws std::bad_alloc.
  void grow_to(std::size_t size) {
    void* grown = data_ == nullptr ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                   : ::mremap(data_, size_, size, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    size_ = size;
    // Advice for a part would split the mapping in pieces, and only a whole one can be moved.
    ::madvise(data_, size_, MADV_HUGEPAGE);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Standard input split into lines, read with read(2) into one buffer that lives as long as
// the program: a call of tens of megabytes is read at the speed of the pipe, not a character
// at a time. The buffer grows by doubling and is never filled with anything but what was
// read, so a line costs time in proportion to its length, however small the pieces the pipe
// hands over.
class LineReader {
 public:
  LineReader() { buffer_.grow_to(kReadSize); }

  // The next line without its line feed (the last one may lack it); nothing at the end. The
  // view is valid until the next call.
  std::optional<std::string_view> next() {
    drop_consumed();
    std::size_t searched = 0;
    while (true) {
      if (const void* feed = std::memchr(buffer_.data() + searched, '\n', size_ - searched)) {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data());
        consumed_ = length + 1;
        return std::string_view(buffer_.data(), length);
      }
      searched = size_;
      if (!fill()) break;
    }
    if (size_ == 0) return std::nullopt;
    consumed_ = size_;
    return std::string_view(buffer_.data(), size_);
  }

 private:
  void drop_consumed() {
    if (consumed_ == 0) return;
    std::memmove(buffer_.data(), buffer_.data() + consumed_, size_ - consumed_);
    size_ -= std::exchange(consumed_, 0);
  }

  bool fill() {
    if (buffer_.size() - size_ < kReadSize) buffer_.grow_to(std::max(buffer_.size() * 2, size_ + kReadSize));
    ssize_t got;
    do {
      got = ::read(STDIN_FILENO, buffer_.data() + size_, buffer_.size() - size_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    size_ += static_cast<std::size_t>(got);
    return true;
  }

  static constexpr std::size_t kReadSize = std::size_t{2} << 20;  // whole huge pages
  GrowingMapping buffer_;
  std::size_t size_ = 0;
  std::size_t consumed_ = 0;
};

int main() {
  install_logging(LogStream::standard_error);
  testing::ScriptedHost host;
  TaskPool tasks;
  const CommandEnv env{init_app_state(), &host, &tasks};
  LineReader input;
  while (const auto line = input.next()) {
    if (line->find_first_not_of(" \t\r") == std::string_view::npos) continue;
    handle_line(env, host, *line);
  }
  return 0;
}
