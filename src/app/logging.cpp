/*
 * Turns the log filter text into directives and applies them to the three process-wide loggers.
 * parse_log_filter splits the text on commas and trims each part. A part becomes a level for all
 * loggers, a logger name enabled at trace, or a logger=level pair, and each rejected part adds a
 * notice. level_for then picks one logger's level from the directives. install_logging runs once
 * per process under an atomic flag, prints the notices, and gives every logger one shared colour
 * sink.
 */
#include "app/logging.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/spdlog.h>

#include "app/fatal.h"
#include "util/utf8.h"

namespace lumora {

namespace {

// Only the input is lowered, because the table is all lowercase, so "WARN" and "Warning" both map
// to warn. The size check comes first so std::equal never reads past the end of name.
std::optional<spdlog::level::level_enum> level_from_name(std::string_view name) {
  static constexpr std::pair<std::string_view, spdlog::level::level_enum> names[] = {
      {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},     {"info", spdlog::level::info},
      {"warn", spdlog::level::warn},   {"warning", spdlog::level::warn},    {"err", spdlog::level::err},
      {"error", spdlog::level::err},   {"critical", spdlog::level::critical}, {"off", spdlog::level::off},
  };
  for (const auto& [text, level] : names) {
    if (text.size() == name.size() &&
        std::equal(text.begin(), text.end(), name.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
      return level;
  }
  return std::nullopt;
}

// Strips only spaces and tabs; any other whitespace stays in and then fails the logger-name check.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Accepts characters that std::isalnum counts as letters or digits, plus '_', '-', ':' and '.'; an
// empty name is rejected.
bool valid_logger_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.')) return false;
  }
  return true;
}

// Set by the first install_logging call; exchange makes any later call see true, even one from
// another thread.
std::atomic<bool> installed{false};

}  // namespace

spdlog::level::level_enum LogFilter::level_for(std::string_view logger) const {
  // The last matching directive wins; a logger-specific one beats a plain level.
  std::optional<spdlog::level::level_enum> general, specific;
  for (const auto& directive : directives) {
    if (!directive.logger)
      general = directive.level;
    else if (*directive.logger == logger)
      specific = directive.level;
  }
  // Example: "info,db=debug" gives db debug and every other logger info; without a plain level, a
  // logger not named in the text is off.
  return specific.value_or(general.value_or(spdlog::level::off));
}

LogFilter parse_log_filter(std::string_view text) {
  LogFilter filter;
  std::size_t start = 0;
  // Using <= lets an empty final part be visited: for "a," the loop handles "a", then an empty
  // part with end equal to the size, and stops.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(start, end - start);
    const std::string_view directive = trim(raw);
    start = end + 1;
    // Empty parts, as in "a,,b", are skipped without a notice.
    if (directive.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // The split is at the first '=', so "a=b=c" gives the name "a" and the invalid level "b=c".
    const auto equals = directive.find('=');
    if (equals == std::string_view::npos) {
      // A bare word is tried as a level first, so a logger named like a level, such as "debug",
      // can only be set with "debug=level".
      if (auto level = level_from_name(directive)) {
        filter.directives.push_back({std::nullopt, *level});
      } else if (valid_logger_name(directive)) {
        // A bare logger name enables everything of that logger.
        filter.directives.push_back({std::string(directive), spdlog::level::trace});
      } else {
        filter.notices.push_back(fmt::format("ignoring `{}`: invalid logger name", directive));
      }
      continue;
    }
    const std::string_view name = trim(directive.substr(0, equals));
    const std::string_view level_text = trim(directive.substr(equals + 1));
    if (!valid_logger_name(name)) {
      filter.notices.push_back(fmt::format("ignoring `{}`: invalid logger name", directive));
    } else if (auto level = level_from_name(level_text)) {
      filter.directives.push_back({std::string(name), *level});
    } else {
      filter.notices.push_back(fmt::format("ignoring `{}`: invalid level `{}`", directive, level_text));
    }
    if (end == text.size()) break;
  }
  return filter;
}

void install_logging(LogStream stream) {
  // A second call is fatal instead of replacing the sinks of loggers already in use.
  if (installed.exchange(true)) fatal("failed to set global default subscriber: a global default is already set");

  const char* variable = std::getenv(kLogFilterVariable);
  const std::string filter_text =
      variable != nullptr && is_valid_utf8(variable) ? variable : std::string(kDefaultLogFilter);
  const LogFilter filter = parse_log_filter(filter_text);
  // Notices go straight to stderr, because the loggers have no sink yet at this point.
  for (const auto& notice : filter.notices) std::fprintf(stderr, "%s\n", notice.c_str());

  const char* no_color = std::getenv("NO_COLOR");
  // Any non-empty NO_COLOR turns colour off; otherwise colour is forced even when the stream is
  // not a terminal.
  const auto colour = no_color != nullptr && *no_color != '\0' ? spdlog::color_mode::never : spdlog::color_mode::always;
  spdlog::sink_ptr sink;
  if (stream == LogStream::standard_output)
    sink = std::make_shared<spdlog::sinks::ansicolor_stdout_sink_mt>(colour);
  else
    sink = std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>(colour);

  for (const auto& logger : {app_logger(), shell_logger(), db_logger()}) {
    // All three loggers share one sink object, so their lines go through the same stream and the
    // sink's lock.
    logger->sinks().assign({sink});
    logger->set_level(filter.level_for(logger->name()));
    // Messages at warn level or above are flushed as soon as they are written.
    logger->flush_on(spdlog::level::warn);
  }
}

}  // namespace lumora
