#pragma once
// The application state: built once at start-up by init_app_state and handed to every
// command that needs it. Immutable after start-up except `written_files`, which
// synchronises itself; the pool and the HTTP client synchronise internally.

#include <filesystem>
#include <memory>
#include <string>

#include "app/written_files.h"
#include "db/pool.h"
#include "util/http_client.h"

namespace lumora {

inline constexpr std::string_view kAppIdentifier = "com.brindlecove.lumorastudio";
inline constexpr std::string_view kAppVersion = "1.0.0";
inline constexpr std::string_view kUserAgent = "Lumora-Studio/1.0.0";

struct AppState {
  std::filesystem::path data_dir;
  std::filesystem::path db_path;
  std::filesystem::path projects_dir;
  std::filesystem::path output_dir;
  std::string compiler_url;
  std::shared_ptr<db::Pool> db;
  std::shared_ptr<HttpClient> http;
  WrittenFiles written_files;
};

}  // namespace lumora
