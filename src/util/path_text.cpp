/*
 * Turns a path's native bytes into UTF-8 text.
 */
#include "util/path_text.h"

#include "util/utf8.h"

namespace lumora {

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

}  // namespace lumora
