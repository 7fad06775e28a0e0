/*
 * Hands out the program's named spdlog loggers. Each is created switched off on first use and
 * registered, so later calls share it.
 */
#include "util/loggers.h"

#include <mutex>

#include <spdlog/spdlog.h>

namespace lumora {

namespace {

std::shared_ptr<spdlog::logger> named_logger(const char* name) {
  // The lock makes lookup and registration one step, so two threads cannot both create one name.
  static std::mutex registry_mutex;
  std::lock_guard lock(registry_mutex);
  if (auto existing = spdlog::get(name)) return existing;
  auto logger = std::make_shared<spdlog::logger>(name);
  logger->set_level(spdlog::level::off);
  spdlog::register_logger(logger);
  return logger;
}

}  // namespace

std::shared_ptr<spdlog::logger> app_logger() { return named_logger("h5p_tessel"); }
std::shared_ptr<spdlog::logger> shell_logger() { return named_logger("shell"); }
std::shared_ptr<spdlog::logger> db_logger() { return named_logger("db"); }

}  // namespace lumora
