#pragma once
// Start-up failures end the process at once: the message goes to stderr, then abort().
// No destructors run and no exit code of the program's own is set.

#include <string_view>

namespace lumora {

[[noreturn]] void fatal(std::string_view message);

}  // namespace lumora
