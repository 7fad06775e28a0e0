#pragma once
// Shows a file in the desktop's file manager: org.freedesktop.FileManager1.ShowItems on the
// session bus, else the file's folder opened with xdg-open (started from an argument
// vector, never through a shell). Callable from any thread; blocks for at most a few
// seconds on the bus.

#include <filesystem>

#include "util/result.h"

namespace lumora::shell {

// The error is the OS error's text of starting the fallback.
Status reveal_in_file_manager(const std::filesystem::path& file);

}  // namespace lumora::shell
