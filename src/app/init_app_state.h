#pragma once
// Builds the application state: folders, database, HTTP client.

#include <memory>

#include "app/app_state.h"
#include "util/result.h"

namespace lumora {

// The steps in order; the first failure ends them with its text. When the database cannot
// be written, the text goes on to name the file (or folder) that cannot be written.
Result<std::shared_ptr<AppState>> try_init_app_state();

// As above, but a failure is fatal: "Failed to initialise application state: {text}"
// on stderr, then abort.
std::shared_ptr<AppState> init_app_state();

}  // namespace lumora
