#pragma once
// Start-up removal of what writes that never finished left behind: a process killed while
// it wrote leaves a hidden temporary file beside the target, or an upload's spool file,
// that no command lists or removes.
//
// Removes only regular files (never through a link, never a folder), only by their exact
// name patterns, and only from the folders the program writes them into:
// - temporary files of util/atomic_file.h (is_temporary_file_name) last changed more than
//   kStaleTemporaryAge ago, in the exports folder, the media folder and each project's
//   snapshot folder;
// - spool files named as upload ids (media/upload_sessions.h) last changed more than
//   kStaleSpoolAge ago, in the upload spool folder.
// Every other file stays. Failures are passed over: a clean-up never stops a start.
// REQUIRES: no upload session is open (the table starts empty with the process).

#include <chrono>

#include "app/app_state.h"

namespace lumora {

inline constexpr std::chrono::hours kStaleTemporaryAge{1};
inline constexpr std::chrono::hours kStaleSpoolAge{24};

void remove_stale_files(const AppState& state, std::chrono::system_clock::time_point now);

}  // namespace lumora
