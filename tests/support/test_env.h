#pragma once
// A real application state on a temporary folder, for tests: HOME, XDG_DATA_HOME and
// XDG_CONFIG_HOME point inside the folder, the state is built as at start-up, and calls go
// through the real command table.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/task_pool.h"
#include "commands/dispatch.h"
#include "support/scripted_host.h"
#include "util/json.h"

namespace lumora::testing {

// A fresh temporary folder, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TestApp {
 public:
  // Documents resolve to <root>/Documents unless `with_documents` is false.
  explicit TestApp(bool with_documents = true);

  // One call through the dispatcher's command table, answered on this thread.
  Answer call(std::string_view name, std::string_view args_json);
  // The answer's JSON text; fails the test when the call fails.
  std::string ok_text(std::string_view name, std::string_view args_json);
  json ok(std::string_view name, std::string_view args_json);
  // The error text; fails the test when the call succeeds.
  std::string error(std::string_view name, std::string_view args_json);

  const std::filesystem::path& root() const { return dir_.path(); }
  AppState& state() { return *state_; }
  ScriptedHost& host() { return host_; }
  CommandEnv env() { return CommandEnv{state_, &host_, &tasks_}; }

 private:
  TempDir dir_;
  std::shared_ptr<AppState> state_;
  ScriptedHost host_;
  TaskPool tasks_{2};
};

// Whole-file helpers for fixtures: write exactly these bytes (creating or replacing the
// file), read the bytes back ("" when the file cannot be read).
void write_test_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_test_file(const std::filesystem::path& path);

// The JSON form of a `bytes` argument: an array of integers 0..255.
std::string byte_array(std::string_view bytes);

// `size` bytes of a fixed pseudo-random sequence, the same in every run.
std::string random_bytes(std::size_t size);

// Points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME into `root`; writes user-dirs.dirs with
// a Documents folder when asked.
void use_folders_under(const std::filesystem::path& root, bool with_documents);

}  // namespace lumora::testing
