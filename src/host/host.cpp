/*
 * Defines the fixed text the dialog layer reports for a non-file location.
 */
#include "host/host.h"

namespace lumora {

std::string not_a_file_path_error() { return "URL is not a valid path"; }

}  // namespace lumora
