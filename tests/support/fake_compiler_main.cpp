// fake-compiler: the test stand-in for the compilation service as a program, for script
// and end-to-end tests. Prints its port on the first line of standard output, then one
// JSON line per request received ({"method","path","headers","body"}; the body as text,
// undecodable bytes replaced), and serves until SIGINT or SIGTERM, or its lifetime ends.
//
// Usage: fake-compiler [--answer SPEC] [--lifetime SECONDS] [--max-connections N]
//   SPEC, used for every request:
//     echo                  200 with the request's body (the default)
//     package=FILE          200 with the file's bytes
//     status=CODE:REASON:BODY  that status with BODY as its text
//     short=FILE:ANNOUNCED  the file's bytes against a larger Content-Length
//     reset                 the connection is reset without an answer
//     stall=MILLISECONDS    nothing is sent for that long
//     chunked=FILE          the file's bytes in chunked framing
//     close=FILE            the file's bytes delimited by closing the connection

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "support/fake_compiler.h"
#include "util/json.h"
#include "util/read_file.h"

namespace {

using lumora::testing::FakeAnswer;

std::string file_bytes(const std::string& path) {
  auto bytes = lumora::read_file_bytes(path);
  if (!bytes) throw std::runtime_error("cannot read " + path);
  return std::move(*bytes);
}

FakeAnswer parse_answer(const std::string& spec) {
  const auto equals = spec.find('=');
  const std::string kind = spec.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : spec.substr(equals + 1);
  if (kind == "echo") return FakeAnswer::echo_body();
  if (kind == "package") return FakeAnswer::package(file_bytes(value));
  if (kind == "reset") return FakeAnswer::reset_at_once();
  if (kind == "stall") return FakeAnswer::stall_at_once(std::chrono::milliseconds(std::stol(value)));
  if (kind == "chunked") return FakeAnswer::chunked(file_bytes(value));
  if (kind == "close") return FakeAnswer::close_delimited(file_bytes(value));
  if (kind == "status") {
    const auto first = value.find(':');
    const auto second = value.find(':', first + 1);
    return FakeAnswer::error(std::stoi(value.substr(0, first)), value.substr(first + 1, second - first - 1),
                             second == std::string::npos ? "" : value.substr(second + 1));
  }
  if (kind == "short") {
    const auto colon = value.rfind(':');
    return FakeAnswer::short_body(file_bytes(value.substr(0, colon)), std::stoul(value.substr(colon + 1)));
  }
  throw std::runtime_error("unknown answer: " + spec);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    FakeAnswer answer = FakeAnswer::echo_body();
    lumora::testing::FakeCompiler::Limits limits;
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string option = argv[i];
      const std::string value = argv[i + 1];
      if (option == "--answer") answer = parse_answer(value);
      else if (option == "--lifetime") limits.lifetime = std::chrono::seconds(std::stol(value));
      else if (option == "--max-connections") limits.max_connections = std::stoul(value);
      else throw std::runtime_error("unknown option " + option);
    }

    // The signals are taken by sigtimedwait below, in every thread started from here on.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    lumora::testing::FakeCompiler server(limits);
    server.set_default(answer);
    server.on_request([](const lumora::testing::RecordedRequest& request) {
      lumora::json headers = lumora::json::object();
      for (const auto& [name, value] : request.headers) headers[name] = value;
      const lumora::json line = {
          {"method", request.method}, {"path", request.path}, {"headers", headers}, {"body", request.body}};
      std::cout << lumora::dump_json(line) << std::endl;
    });
    std::cout << server.port() << std::endl;

    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.lifetime).count();
    timespec wait{static_cast<time_t>(seconds), 0};
    sigtimedwait(&signals, nullptr, &wait);
    server.stop();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "fake-compiler: " << e.what() << "\n";
    return 2;
  }
}
