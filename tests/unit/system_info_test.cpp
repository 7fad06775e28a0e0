/*
 * Tests how system_info_from turns raw readings and the two folders into a SystemInfo. The
 * readings are the release text, kernel string, cpuinfo text, memory bytes and web view version,
 * and missing values fall back to "unknown" or zero. The tests also check how system_info_json
 * writes the result and what the get_system_info command reports through a TestApp.
 */
#include <gtest/gtest.h>

#include "app/system_info.h"
#include "support/test_env.h"

namespace lumora {
namespace {

TEST(SystemInfo, ReadingsAndTheirFallbacks) {
  struct Case {
    SystemReadings readings;
    const char* os_version;
    const char* kernel_version;
    const char* cpu_brand;
    std::uint64_t cpu_count;
    std::uint64_t memory_mb;
    const char* webview;
  };
  const std::string two_cpus = "processor\t: 0\nmodel name\t: Test CPU @ 3GHz\n\nprocessor\t: 1\nmodel name\t: Other\n";
  // Worked values: 17179869184 bytes / 1048576 = 16384 MB, and one byte less truncates to 16383.
  // VERSION_ID "24.04" keeps 24 and "rolling" gives 0, with the kernel string in parentheses even
  // when it is empty. cpu_count counts "processor" lines and cpu_brand takes the first model name,
  // so a lone processor line gives 1 and "unknown".
  const Case cases[] = {
      {{"NAME=\"Debian\"\nVERSION_ID=\"12\"\n", "6.1.0-18-amd64", two_cpus, 17179869184ull, "2.50.6"},
       "12 (6.1.0-18-amd64)", "6.1.0-18-amd64", "Test CPU @ 3GHz", 2, 16384, "2.50.6"},
      {{"VERSION_ID=24.04\n", "", "", 17179869183ull, ""}, "24 ()", "unknown", "unknown", 0, 16383, "unknown"},
      {{"", "6.1", "processor: 0\n", 0, ""}, "0 (6.1)", "6.1", "unknown", 1, 0, "unknown"},
      {{"VERSION_ID=\"rolling\"\n", "x", "", 1048576, ""}, "0 (x)", "x", "unknown", 0, 1, "unknown"},
  };
  for (const auto& c : cases) {
    const SystemInfo info = system_info_from(c.readings, "/data", "/out");
    EXPECT_EQ(info.platform, "linux");
    EXPECT_EQ(info.os_version, c.os_version);
    EXPECT_EQ(info.kernel_version, c.kernel_version);
    EXPECT_EQ(info.cpu_brand, c.cpu_brand);
    EXPECT_EQ(info.cpu_count, c.cpu_count);
    EXPECT_EQ(info.total_memory_mb, c.memory_mb);
    EXPECT_EQ(info.webview_version, c.webview);
    EXPECT_EQ(info.app_version, "1.0.0");
  }
}

TEST(SystemInfo, AnswerKeepsItsKeyOrderAndReplacesInvalidPathBytes) {
  SystemReadings readings;
  // The literal is split so that the a of "ata" isn't read as a further hex digit of \xff; the
  // invalid byte comes back as the UTF-8 replacement character EF BF BD.
  const SystemInfo info = system_info_from(readings, std::string("/d\xff" "ata"), "/out");
  EXPECT_EQ(system_info_json(info),
            "{\"platform\":\"linux\",\"os_version\":\"0 ()\",\"kernel_version\":\"unknown\",\"cpu_brand\":\"unknown\","
            "\"cpu_count\":0,\"total_memory_mb\":0,\"app_version\":\"1.0.0\",\"data_dir\":\"/d\xEF\xBF\xBD" "ata\","
            "\"output_dir\":\"/out\",\"webview_version\":\"unknown\"}");
}

TEST(SystemInfo, CommandReportsTheStateFoldersAndTheHostWebView) {
  testing::TestApp app;
  app.host().set_webview_version("2.50.6");
  const json info = app.ok("get_system_info", "{}");
  EXPECT_EQ(info["data_dir"], app.state().data_dir.string());
  EXPECT_EQ(info["output_dir"], app.state().output_dir.string());
  EXPECT_EQ(info["webview_version"], "2.50.6");
  EXPECT_GE(info["cpu_count"].get<int>(), 1);
}

}  // namespace
}  // namespace lumora
