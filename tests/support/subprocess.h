#pragma once
// Runs a program to completion for tests: feeds stdin, collects stdout and stderr, and
// reports how it ended. The environment is the test's own plus `set_env`.

#include <map>
#include <string>
#include <vector>

namespace lumora::testing {

struct ProcessResult {
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it (SIGABRT for a fatal start-up failure)
  std::string out;
  std::string err;
};

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input = {},
                          const std::map<std::string, std::string>& set_env = {});

}  // namespace lumora::testing
