// A call's arguments cost memory in proportion to its body, however the body is made up:
// many small arrays that the command never reads must not each reserve room for the rest
// of the body. Each body is called in a child process of its own, the test binary started
// again for that body alone, so that its peak is the call's and nothing else's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/process_memory.h"
#include "support/subprocess.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

constexpr std::string_view kArraysVariable = "LUMORA_SMALL_ARRAYS";

// {"k0":[1],"k1":[1],…,"uploadId":"u","bytes":[7]}
std::string many_small_arrays(std::size_t count) {
  std::string body = "{";
  for (std::size_t i = 0; i < count; ++i) body += "\"k" + std::to_string(i) + "\":[1],";
  return body + R"("uploadId":"u","bytes":[7]})";
}

// The child's side: one append_media_chunk call; prints the body's size, what the call
// added to the peak, and the answer's error, on one line.
TEST(CallArgsMemory, ChildMakesOneCall) {
  const char* count = std::getenv(kArraysVariable.data());
  if (count == nullptr) GTEST_SKIP() << "runs only as the child of CallArgsMemory.ManySmallArraysCostASmallMultipleOfTheBody";
  TestApp app;
  const CallBody body = CallBody::json(many_small_arrays(std::stoul(count)));
  reset_peak_resident();
  const std::uint64_t before = status_bytes("VmRSS");
  const Answer answer = run_command(app.env(), "append_media_chunk", body);
  const std::uint64_t peak = status_bytes("VmHWM");
  std::printf("call memory: %zu %llu %s\n", body.data.size(), static_cast<unsigned long long>(peak - before),
              answer.ok ? "ok" : answer.error.c_str());
  std::fflush(stdout);
}

TEST(CallArgsMemory, ManySmallArraysCostASmallMultipleOfTheBody) {
  for (const std::size_t count : {200'000, 400'000}) {  // bodies of 2.7 and 5.5 MB
    const ProcessResult child = run_process({"/proc/self/exe", "--gtest_filter=CallArgsMemory.ChildMakesOneCall"}, "",
                                            {{std::string(kArraysVariable), std::to_string(count)}});
    ASSERT_EQ(child.exit_code, 0) << count << "\n" << child.out << child.err;
    const auto figures = child.out.find("call memory: ");
    ASSERT_NE(figures, std::string::npos) << child.out;
    std::istringstream line(child.out.substr(figures + 13, child.out.find('\n', figures) - figures - 13));
    std::uint64_t body = 0, added = 0;
    std::string error;
    ASSERT_TRUE(line >> body >> added && std::getline(line >> std::ws, error)) << child.out;
    EXPECT_EQ(error, "unknown upload") << count;
    EXPECT_LE(added, 8 * body) << count << " arrays: the call added " << added << " bytes to a body of " << body;
    std::printf("%zu small arrays: body %llu bytes, the call's peak %.2fx the body\n", count,
                static_cast<unsigned long long>(body), static_cast<double>(added) / static_cast<double>(body));
  }
}

}  // namespace
}  // namespace lumora::testing
