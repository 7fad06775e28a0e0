// A compilation service that announces or sends far more than any package: the process's
// peak memory (VmHWM) must stay bounded. Each case runs in a child process of its own, the
// test binary started again for just that case, so that nothing else it ran counts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "build/compiler_client.h"
#include "build/payload_compile.h"
#include "support/subprocess.h"
#include "unit/build_fixture.h"

namespace lumora::testing {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::string_view kCaseVariable = "LUMORA_PEAK_CASE";

// The process's peak resident memory so far, in bytes.
std::uint64_t peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

struct PeakCase {
  std::string name;
  std::string command;  // compile_project or compile_payload
  FakeAnswer answer;
  std::string expected;      // the outcome's start: the error text, or "ok" and the file's size
  std::uint64_t bound_mib;   // the most the call may add to the peak
  std::string expected_end;  // for an error, " " and the error's whole length
};

std::vector<PeakCase> peak_cases() {
  constexpr std::uint64_t kHuge = 2'000'000'000;
  FakeAnswer huge_error = FakeAnswer::filler(kHuge, std::nullopt);
  huge_error.status = 500;
  huge_error.reason = "Internal Server Error";
  return {
      {"payload announced", "compile_payload", FakeAnswer::filler(kHuge, kHuge),
       "The compilation service announced a package of 2000000000 bytes; packages larger than 256 MiB "
       "(268435456 bytes) are refused.",
       32},
      {"payload unannounced", "compile_payload", FakeAnswer::filler(kHuge, std::nullopt),
       "The compilation service sent more than 256 MiB (268435456 bytes); packages larger than that are refused.",
       256 + 64},
      {"package announced", "compile_project", FakeAnswer::filler(512 * kMiB, kHuge),
       "transfer closed with 1463129088 bytes remaining to read", 32},
      {"package unannounced", "compile_project", FakeAnswer::filler(512 * kMiB, std::nullopt), "ok 536870912", 32},
      // The error text keeps the body's first MiB.
      {"error body", "compile_project", huge_error, "Compilation failed (500 Internal Server Error): xxxx", 32,
       " " + std::to_string(48 + kMaxErrorBodyBytes)},
  };
}

class PeakMemory : public BuildTest {};

// The child's side: runs the case named by LUMORA_PEAK_CASE and prints what it saw.
TEST_F(PeakMemory, ChildRunsOneCase) {
  const char* name = std::getenv(kCaseVariable.data());
  if (name == nullptr) GTEST_SKIP() << "runs only as the child of PeakMemory.StaysBoundedWhateverTheServiceSends";
  for (auto& c : peak_cases()) {
    if (c.name != name) continue;
    add_project();
    service.queue(c.answer);
    const std::uint64_t before = peak_resident_bytes();
    const Answer reply = app.call(c.command, c.command == "compile_payload" ? R"({"payload":{}})"
                                                                            : R"({"projectId":"p1"})");
    const std::uint64_t after = peak_resident_bytes();
    std::string outcome = reply.ok ? "ok" : reply.error.substr(0, 200);
    if (reply.ok) {
      const auto path = json::parse(reply.reply.body)["outputPath"].get<std::string>();
      outcome += " " + std::to_string(std::filesystem::file_size(path));
    } else {
      outcome += " " + std::to_string(reply.error.size());
    }
    std::printf("peak-before: %llu\npeak-after: %llu\noutcome: %s\n", static_cast<unsigned long long>(before),
                static_cast<unsigned long long>(after), outcome.c_str());
    std::fflush(stdout);
  }
}

std::string line_value(const std::string& out, const std::string& key) {
  const auto at = out.find(key + ": ");
  if (at == std::string::npos) return {};
  const auto start = at + key.size() + 2;
  return out.substr(start, out.find('\n', start) - start);
}

TEST(PeerMemory, StaysBoundedWhateverTheServiceSends) {
  for (const auto& c : peak_cases()) {
    const ProcessResult child =
        run_process({"/proc/self/exe", "--gtest_filter=PeakMemory.ChildRunsOneCase"}, "",
                    {{std::string(kCaseVariable), c.name}});
    ASSERT_EQ(child.exit_code, 0) << c.name << "\n" << child.out << child.err;
    const std::string outcome = line_value(child.out, "outcome");
    const std::uint64_t before = std::stoull("0" + line_value(child.out, "peak-before"));
    const std::uint64_t after = std::stoull("0" + line_value(child.out, "peak-after"));
    ASSERT_GT(before, 0u) << c.name << "\n" << child.out;
    EXPECT_TRUE(outcome.starts_with(c.expected)) << c.name << ": " << outcome;
    EXPECT_TRUE(outcome.ends_with(c.expected_end)) << c.name << ": " << outcome;
    EXPECT_LT(after - before, c.bound_mib * kMiB) << c.name;
    std::printf("%s: %s; peak %llu MiB before the call, %llu MiB after\n", c.name.c_str(), outcome.c_str(),
                static_cast<unsigned long long>(before / kMiB), static_cast<unsigned long long>(after / kMiB));
  }
}

}  // namespace
}  // namespace lumora::testing
