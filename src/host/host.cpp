#include "host/host.h"

#include <fmt/format.h>

namespace lumora {

std::string not_a_file_path_error(const DialogChoice& choice) {
  return fmt::format("The chosen location is not a file path: {}", choice.location);
}

}  // namespace lumora
