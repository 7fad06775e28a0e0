#pragma once
// Writes a whole file so that readers see either the old file or the complete new one.
//
// The bytes go to a fresh temporary file beside the target, are flushed to the disk, and
// the temporary file is then renamed over the target. On any failure the temporary file
// is removed and the target is left as it was: never truncated, never half written. A
// target that already exists keeps its permission bits.

#include <filesystem>
#include <string_view>

#include "util/result.h"

namespace lumora {

// The error is the OS error's text ("Permission denied (os error 13)").
Status replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace lumora
