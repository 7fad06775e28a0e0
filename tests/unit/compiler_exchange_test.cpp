/*
 * Checks the exchange with the compilation service. ExchangeTest adds a project named "Course" and
 * wraps the compile_project and compile_payload commands. The fake service answers each request
 * from its queue, or from a default answer. The tests cover body framings, error texts, the
 * redirect policy, the request time limit and the handling of partial downloads. compile_project
 * writes a .h5p file and reports its path, and after a failure no file is left. compile_payload
 * returns the raw bytes and reports errors in its own wording.
 */
#include <gtest/gtest.h>

#include <regex>

#include "build/compiler_client.h"
#include "unit/build_fixture.h"

namespace lumora::testing {
namespace {

using namespace std::chrono_literals;

// These two strings enclose the transport error in the message for an incomplete payload download.
// The test at the end of the file checks both ends of that message.
constexpr std::string_view kDidNotDownload = "The package did not download completely (";
constexpr std::string_view kDroppedConnection =
    "). This is usually a dropped connection rather than a failed build \u2014 try again.";

class ExchangeTest : public BuildTest {
 protected:
  ExchangeTest() { add_project("Course"); }

  // Always compiles p1, the project added by the constructor.
  Answer compile() { return app.call("compile_project", R"({"projectId":"p1"})"); }
  // The payload is inserted unquoted as the value of "payload", so it must itself be JSON text.
  Answer compile_payload(std::string_view payload = R"({"any":"thing"})") {
    return app.call("compile_payload", std::string(R"({"payload":)") + std::string(payload) + "}");
  }
  // A client with a short limit on the whole exchange, for the stall cases.
  void use_request_limit(std::chrono::milliseconds limit) {
    // Replaces the state's HTTP client with one that has the same user agent but a shorter overall
    // limit.
    app.state().http = HttpClient::create(std::string(kUserAgent), limit).value();
  }
};

// compile_endpoint removes every trailing slash and then appends "/v1/compile". An empty base
// therefore gives just the path.
TEST(CompileEndpoint, DropsEveryTrailingSlashOnly) {
  EXPECT_EQ(compile_endpoint("http://h:1"), "http://h:1/v1/compile");
  EXPECT_EQ(compile_endpoint("http://h:1/base///"), "http://h:1/base/v1/compile");
  EXPECT_EQ(compile_endpoint(""), "/v1/compile");
  EXPECT_EQ(trim_trailing_slashes("a/b/"), "a/b");
}

TEST_F(ExchangeTest, WritesWhateverBodyFramingTheServiceUses) {
  // The explicit length keeps the zero bytes, which a C-string constructor would stop at.
  const std::string package("PK\x03\x04\0\xff binary", 14);
  const std::vector<std::pair<std::string, FakeAnswer>> cases = {
      {"content length", FakeAnswer::package(package)},
      {"chunked", FakeAnswer::chunked(package, 3)},
      {"close delimited", FakeAnswer::close_delimited(package)},
      {"empty", FakeAnswer::package("")},
  };
  // The extra slashes check that the trailing-slash trimming also applies to the configured
  // service address; the loop at the end confirms the path.
  app.state().compiler_url = service.url() + "//";
  for (const auto& [label, answer] : cases) {
    service.queue(answer);
    const Answer reply = compile();
    ASSERT_TRUE(reply.ok) << label << ": " << reply.error;
    const std::filesystem::path path = json::parse(reply.reply.body)["outputPath"].get<std::string>();
    // The file is named after the project, followed by two groups of eight and six digits.
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(R"(Course-\d{8}-\d{6}\.h5p)"))) << path;
    EXPECT_EQ(read_test_file(path), label == "empty" ? "" : package) << label;
    // reveal_in_folder is expected to refuse this path with that message, even though
    // compile_project has just written the file.
    EXPECT_EQ(app.error("reveal_in_folder", R"({"path":)" + json_quote(path.string()) + "}"),
              "That file was not written by this session.");
    // Removes the package so that later checks of output_files see nothing left by this case.
    std::filesystem::remove(path);
  }
  for (const auto& request : service.requests()) EXPECT_EQ(request.path, "/v1/compile");
}

TEST_F(ExchangeTest, ReportsEveryFailureOfTheExchangeAndLeavesNoFile) {
  struct Case {
    std::string label;
    FakeAnswer answer;
    std::string expected;  // a regular expression over the whole text
  };
  // The status text comes from the code, not from the fake's reason phrase, so 599 has no known
  // name. Each invalid byte becomes U+FFFD. Failures during the body carry the bare transport
  // message. Only a failure before any answer is prefixed with "Could not reach".
  const std::vector<Case> cases = {
      {"error status", FakeAnswer::error(500, "Oops", "boom\nline two"),
       "Compilation failed \\(500 Internal Server Error\\): boom\nline two"},
      {"unknown status", FakeAnswer::error(599, "Custom", ""), "Compilation failed \\(599 <unknown status code>\\): "},
      {"invalid UTF-8 body", FakeAnswer::error(422, "X", "bad \xff\xfe end"),
       "Compilation failed \\(422 Unprocessable Entity\\): bad \uFFFD\uFFFD end"},
      {"short body", FakeAnswer::short_body("12345", 10), "transfer closed with 5 bytes remaining to read"},
      {"reset in the body", FakeAnswer::reset_during_body("12345", 10), "Recv failure: Connection reset by peer"},
      {"reset at once", FakeAnswer::reset_at_once(),
       "Could not reach the compilation service: Recv failure: Connection reset by peer"},
  };
  for (const auto& c : cases) {
    service.queue(c.answer);
    const Answer reply = compile();
    EXPECT_FALSE(reply.ok) << c.label;
    EXPECT_TRUE(std::regex_match(reply.error, std::regex(c.expected))) << c.label << ": " << reply.error;
  }
  EXPECT_TRUE(output_files().empty());
}

TEST_F(ExchangeTest, AnAddressThatCannotBeReachedIsNamedAsSuch) {
  // The three addresses are empty, unreachable and using an unsupported scheme; each must still
  // give a non-empty detail after the prefix.
  for (const std::string url : {"", "http://127.0.0.1:1", "ftp://127.0.0.1/"}) {
    app.state().compiler_url = url;
    const Answer reply = compile();
    EXPECT_TRUE(reply.error.starts_with("Could not reach the compilation service: ")) << url << ": " << reply.error;
    EXPECT_GT(reply.error.size(), std::string_view("Could not reach the compilation service: ").size()) << url;
  }
}

TEST_F(ExchangeTest, OnlyARedirectThatKeepsThePostIsFollowed) {
  // What the new address would answer to any request.
  const std::string zip("PK\x05\x06 from the new address", 26);
  // Any request that finds nothing queued gets this package. Following a redirect therefore yields
  // `zip`, and refusing one leaves the count at one request.
  service.set_default(FakeAnswer::package(zip));
  const std::string absolute = service.url() + "/elsewhere";
  struct Case {
    int status;
    std::string reason;
    std::string location;
    std::string refusal;  // empty: the new address's package is the answer
  };
  // 301, 302 and 303 are refused with their Location in the message. 307 and 308 are followed,
  // both for relative and for absolute locations.
  const std::vector<Case> cases = {
      {301, "Moved Permanently", "/elsewhere", "Compilation failed (301 Moved Permanently): moved to /elsewhere"},
      {302, "Found", absolute, "Compilation failed (302 Found): moved to " + absolute},
      {303, "See Other", "/elsewhere", "Compilation failed (303 See Other): moved to /elsewhere"},
      {307, "Temporary Redirect", "/elsewhere", ""},
      {308, "Permanent Redirect", absolute, ""},
  };
  for (const auto& c : cases) {
    const std::size_t before = service.requests().size();
    service.queue(FakeAnswer::redirect(c.status, c.reason, c.location));
    const Answer reply = compile();
    const auto requests = service.requests();
    if (!c.refusal.empty()) {
      EXPECT_EQ(reply.error, c.refusal);
      EXPECT_EQ(requests.size(), before + 1) << c.status << ": the new address was asked";
      EXPECT_TRUE(output_files().empty()) << c.status;
      continue;
    }
    ASSERT_TRUE(reply.ok) << c.status << ": " << reply.error;
    const std::filesystem::path path = json::parse(reply.reply.body)["outputPath"].get<std::string>();
    EXPECT_EQ(read_test_file(path), zip) << c.status;
    std::filesystem::remove(path);
    // A followed redirect adds a second request. That request must resend the same body as a POST,
    // with the same content type, to the new path.
    ASSERT_EQ(requests.size(), before + 2) << c.status;
    const RecordedRequest& sent = requests[before];
    const RecordedRequest& resent = requests[before + 1];
    EXPECT_EQ(resent.method, "POST") << c.status;
    EXPECT_EQ(resent.path, "/elsewhere") << c.status;
    EXPECT_EQ(resent.body, sent.body) << c.status;
    EXPECT_EQ(resent.header("content-type"), "application/json") << c.status;
  }

  // compile_payload refuses 302 in its own wording and follows 307 the same way, returning the new
  // address's bytes.
  service.queue(FakeAnswer::redirect(302, "Found", "/elsewhere"));
  EXPECT_EQ(compile_payload().error, "The compilation service returned 302 Found: moved to /elsewhere");
  service.queue(FakeAnswer::redirect(307, "Temporary Redirect", "/elsewhere"));
  EXPECT_EQ(compile_payload().reply.body, zip);
}

TEST_F(ExchangeTest, ARedirectLoopOrARedirectWithoutAnAddressGivesNoPackage) {
  service.set_default(FakeAnswer::redirect(307, "Temporary Redirect", "/again"));
  // The default answer redirects forever. Ten redirects are followed and then the exchange stops,
  // so the first request plus ten followed ones gives eleven.
  EXPECT_EQ(compile().error, "Could not reach the compilation service: Maximum (10) redirects followed");
  EXPECT_EQ(service.requests().size(), 11u);
  // A 308 without a Location is not followed; it is reported like an error status, with its body.
  service.queue(FakeAnswer::error(308, "Permanent Redirect", "no address"));
  EXPECT_EQ(compile().error, "Compilation failed (308 Permanent Redirect): no address");
  EXPECT_TRUE(output_files().empty());
}

TEST_F(ExchangeTest, AStallIsCutOffByTheRequestLimit) {
  use_request_limit(500ms);
  // A stall before any answer carries the "Could not reach" prefix. A stall in the middle of the
  // body gives the bare timeout text.
  service.queue(FakeAnswer::stall_at_once(10s));
  EXPECT_TRUE(compile().error.starts_with("Could not reach the compilation service: Operation timed out"));
  service.queue(FakeAnswer::stall_during_body("123", 10, 10s));
  const std::string error = compile().error;
  EXPECT_TRUE(error.starts_with("Operation timed out")) << error;
  EXPECT_TRUE(output_files().empty());
}

TEST_F(ExchangeTest, AFailedDownloadLeavesEarlierPackagesAndNothingElse) {
  service.queue(FakeAnswer::package("first"));
  const std::filesystem::path path = json::parse(compile().reply.body)["outputPath"].get<std::string>();
  // The reset comes after 3 of the 6 announced bytes. The earlier package must be untouched, and
  // no partial second file may remain.
  service.queue(FakeAnswer::reset_during_body("sec", 6));
  EXPECT_FALSE(compile().ok);
  EXPECT_EQ(read_test_file(path), "first");
  EXPECT_EQ(output_files().size(), 1u);
}

TEST_F(ExchangeTest, PayloadIsSentSortedAndCompactAndAnsweredAsBytes) {
  // The payload is parsed, then sent with sorted keys and no spacing. The test expects the reply
  // body to equal the sent text, and scalars pass through unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({ "b" : 1, "a" : { "d" : [2, 1], "c" : "é" } })", R"({"a":{"c":"é","d":[2,1]},"b":1})"},
      {R"("just text")", R"("just text")"},
      {R"(5)", R"(5)"},
      {R"(null)", R"(null)"},
  };
  for (const auto& [payload, sent] : cases) {
    const Answer reply = compile_payload(payload);
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.reply.kind, Reply::Kind::raw_bytes);
    EXPECT_EQ(reply.reply.body, sent);
    EXPECT_EQ(service.requests().back().body, sent);
    EXPECT_EQ(service.requests().back().header("content-type"), "application/json");
  }
}

TEST_F(ExchangeTest, PayloadPackagesArriveWholeOrNotAtAll) {
  const std::string thousand(1000, 'z');
  struct Case {
    std::string label;
    FakeAnswer answer;
    std::string expected;  // the bytes, or the start of the error
    bool ok;
  };
  // This is an error status whose body is cut off. Its detail is expected to be empty rather than
  // the partial text.
  FakeAnswer unreadable_error = FakeAnswer::reset_during_body("partial", 50);
  unreadable_error.status = 502;
  // Close-delimited and chunked bodies are accepted. A body shorter than its length reports both
  // counts (900 of 1000). An error body is cut to its first 200 characters, so 500 'e' become 200.
  const std::vector<Case> cases = {
      {"no length", FakeAnswer::close_delimited("whatever came"), "whatever came", true},
      {"chunked", FakeAnswer::chunked(thousand, 100), thousand, true},
      {"empty with length 0", FakeAnswer::package(""), "", true},
      {"short of its length", FakeAnswer::short_body(thousand.substr(0, 900), 1000),
       "The package downloaded incompletely: 900 of 1000 bytes. Try again, and check your connection if it repeats.",
       false},
      {"reset in the body", FakeAnswer::reset_during_body("12345", 10),
       std::string(kDidNotDownload) + "Recv failure: Connection reset by peer" + std::string(kDroppedConnection),
       false},
      {"error body that cannot be read", unreadable_error, "The compilation service returned 502 Bad Gateway: ",
       false},
      {"long error body", FakeAnswer::error(500, "x", std::string(500, 'e')),
       "The compilation service returned 500 Internal Server Error: " + std::string(200, 'e'), false},
      {"short error body", FakeAnswer::error(503, "x", "ten chars!"),
       "The compilation service returned 503 Service Unavailable: ten chars!", false},
  };
  for (const auto& c : cases) {
    service.queue(c.answer);
    const Answer reply = compile_payload();
    EXPECT_EQ(reply.ok, c.ok) << c.label;
    EXPECT_EQ(reply.ok ? reply.reply.body : reply.error, c.expected) << c.label;
  }
}

// 300 × "é" is 600 bytes. The cut keeps 200 characters, which is 400 bytes, so no character is
// split in half.
TEST_F(ExchangeTest, ALongErrorBodyIsCutBetweenCharacters) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "é";
  service.queue(FakeAnswer::error(400, "x", body));
  const std::string error = compile_payload().error;
  EXPECT_EQ(error, "The compilation service returned 400 Bad Request: " + body.substr(0, 400));
}

TEST_F(ExchangeTest, APayloadDownloadThatStallsPastTheFifteenSecondLimitIsNamedAsDropped) {
  // The state's own client: its limit covers the whole exchange, the download included.
  service.queue(FakeAnswer::stall_during_body("1234", 10, 20s));
  const auto started = std::chrono::steady_clock::now();
  const std::string error = compile_payload().error;
  EXPECT_GE(std::chrono::steady_clock::now() - started, 14s);
  EXPECT_TRUE(error.starts_with(std::string(kDidNotDownload) + "Operation timed out")) << error;
  EXPECT_TRUE(error.ends_with(kDroppedConnection)) << error;
}

TEST_F(ExchangeTest, APayloadNestedBeyondTheLimitIsRefusedBeforeSending) {
  // 200 levels exceed the 128-level argument limit, so the call fails while its arguments are read
  // and no request reaches the service.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const Answer reply = compile_payload(deep);
  EXPECT_TRUE(reply.error.starts_with(
      "invalid args `payload` for command `compile_payload`: recursion limit exceeded: more than 128 nested"))
      << reply.error;
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace lumora::testing
