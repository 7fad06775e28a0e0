#pragma once
// The report a driving script prints: the first line of the probe's output that is a JSON
// object. A run without one, or whose script says it failed ("driverFailed"), fails the
// test with what the probe printed.
//
//   json report;
//   ASSERT_TRUE(read_driver_report(run, report));

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/xvfb.h"
#include "util/json.h"

namespace lumora::testing {

inline ::testing::AssertionResult read_driver_report(const ProbeRun& run, json& report) {
  const auto line = std::ranges::find_if(run.lines, [](const std::string& l) { return l.starts_with("{"); });
  if (line == run.lines.end()) return ::testing::AssertionFailure() << "no report: " << ::testing::PrintToString(run.lines);
  report = json::parse(*line);
  if (report.contains("driverFailed"))
    return ::testing::AssertionFailure() << report.dump(2) << ::testing::PrintToString(run.lines);
  return ::testing::AssertionSuccess();
}

}  // namespace lumora::testing
