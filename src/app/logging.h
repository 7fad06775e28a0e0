#pragma once
// Console logging: the installation of the loggers of util/loggers.h, which every layer
// may use.
//
// The filter comes from SPDLOG_LEVEL when it is set, else "h5p_tessel=info". It is a
// comma-separated list of directives, each a level ("debug") that applies to every
// logger, or "logger=level" for one logger. A directive that does not parse is skipped
// with the notice "ignoring `{directive}`: {reason}" on stderr; the others apply.
// Loggers not named by any directive, with no plain level given, are off.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/common.h>

#include "util/loggers.h"

namespace lumora {

inline constexpr std::string_view kDefaultLogFilter = "h5p_tessel=info";
inline constexpr const char* kLogFilterVariable = "SPDLOG_LEVEL";

struct LogDirective {
  std::optional<std::string> logger;  // absent: every logger
  spdlog::level::level_enum level;
};

struct LogFilter {
  std::vector<LogDirective> directives;
  std::vector<std::string> notices;  // one "ignoring `…`: …" per skipped directive

  spdlog::level::level_enum level_for(std::string_view logger) const;
};

LogFilter parse_log_filter(std::string_view text);

enum class LogStream { standard_output, standard_error };

// Installs the process-wide loggers. Fatal ("failed to set global default subscriber")
// when called twice.
void install_logging(LogStream stream = LogStream::standard_output);

}  // namespace lumora
