#pragma once
// Console logging.
//
// The filter comes from SPDLOG_LEVEL when it is set, else "h5p_tessel=info". It is a
// comma-separated list of directives, each a level ("debug") that applies to every
// logger, or "logger=level" for one logger. A directive that does not parse is skipped
// with the notice "ignoring `{directive}`: {reason}" on stderr; the others apply.
// Loggers not named by any directive, with no plain level given, are off.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/common.h>

namespace spdlog {
class logger;
}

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

// The program's loggers. Each is usable before install_logging (it then logs nothing).
std::shared_ptr<spdlog::logger> app_logger();    // "h5p_tessel"
std::shared_ptr<spdlog::logger> shell_logger();  // "shell": the window, the web view, asset serving
std::shared_ptr<spdlog::logger> db_logger();     // "db": the connection pool

}  // namespace lumora
