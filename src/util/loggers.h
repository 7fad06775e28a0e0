#pragma once
// The program's named loggers. Each is usable from any thread at any time: before
// install_logging (app/logging.h) gives them their sinks and levels, they log nothing.

#include <memory>

namespace spdlog {
class logger;
}

namespace lumora {

std::shared_ptr<spdlog::logger> app_logger();    // "h5p_tessel"
std::shared_ptr<spdlog::logger> shell_logger();  // "shell": the window, the web view, asset serving
std::shared_ptr<spdlog::logger> db_logger();     // "db": the connection pool

}  // namespace lumora
