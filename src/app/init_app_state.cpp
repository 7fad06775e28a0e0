/*
 * Assembles the shared application state in a fixed order: the data folder, the paths derived from
 * it, creation of three folders, a sweep of stale files, the database, and then the HTTP client.
 * Any failure ends try_init_app_state with that step's text, and init_app_state turns the failure
 * into a fatal exit. When the database fails to open with a read-only error, the message is
 * extended to name the file or folder at fault.
 */
#include "app/init_app_state.h"

#include <cstdlib>

#include <fmt/format.h>

#include "app/fatal.h"
#include "app/folders.h"
#include "app/stale_files.h"
#include "db/database_files.h"
#include "db/schema.h"
#include "db/sqlite.h"
#include "util/utf8.h"

namespace lumora {

namespace {

// The time limit handed to HttpClient::create together with the user agent.
constexpr std::chrono::seconds kRequestLimit{15};

std::string compiler_url_from_environment() {
  // Used unchanged when set (even empty), as long as it is valid Unicode.
  if (const char* value = std::getenv("LUMORA_COMPILER_URL"); value != nullptr && is_valid_utf8(value)) return value;
  // Falls back to the build-time default when the variable is unset or not valid UTF-8.
  return LUMORA_DEFAULT_COMPILER_URL;
}

// A start that cannot write the database fails with the driver's text; the sentences
// after it say which file is at fault, since the driver's text names none.
std::string database_start_error(const std::filesystem::path& db_path, std::string error) {
  // Errors that are not read-only errors pass through untouched.
  if (!db::is_read_only_error(error)) return error;
  const auto unwritable = db::first_unwritable_database_file(db_path);
  // If no unwritable file can be found, the driver's text is returned as it is.
  if (!unwritable) return error;
  // A directory is described as the folder that holds the database, so the user is pointed at the
  // folder's permissions rather than a file's.
  const std::string what = std::filesystem::is_directory(*unwritable)
                               ? "folder " + utf8_lossy(unwritable->string()) + " that holds the database"
                               : "file " + utf8_lossy(unwritable->string());
  return fmt::format(
      "{}. The {} cannot be written by this user, so no change could be saved. Make it writable for this user, "
      "then start Lumora Studio again.",
      error, what);
}

}  // namespace

Result<std::shared_ptr<AppState>> try_init_app_state() {
  auto state = std::make_shared<AppState>();
  LUMORA_TRY(state->data_dir, resolve_data_dir());
  state->output_dir = resolve_output_dir(state->data_dir);
  state->db_path = state->data_dir / "metadata.db";
  state->projects_dir = state->data_dir / "projects";
  state->compiler_url = compiler_url_from_environment();
  // The folders are created before the database opens, because metadata.db lives inside data_dir
  // and cannot be created in a missing folder.
  for (const auto* folder : {&state->data_dir, &state->projects_dir, &state->output_dir})
    LUMORA_CHECK(create_folder_with_parents(*folder));
  // The sweep runs before the state is returned, so no command can have opened an upload session
  // yet, as remove_stale_files requires.
  remove_stale_files(*state, std::chrono::system_clock::now());
  auto db = db::open_database(state->db_path);
  // The database error goes through database_start_error; every other failure keeps its own text.
  if (!db) return fail(database_start_error(state->db_path, std::move(db).error()));
  state->db = std::move(*db);
  LUMORA_TRY(state->http, HttpClient::create(std::string(kUserAgent), kRequestLimit));
  return state;
}

std::shared_ptr<AppState> init_app_state() {
  auto state = try_init_app_state();
  // fatal is given the whole error text behind a fixed prefix.
  if (!state) fatal("Failed to initialise application state: " + state.error());
  return std::move(*state);
}

}  // namespace lumora
