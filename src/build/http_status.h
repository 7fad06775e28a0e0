#pragma once
// HTTP status codes as the error texts show them.

#include <string>

namespace lumora {

// "500 Internal Server Error"; "599 <unknown status code>" for a code without a standard
// reason phrase.
std::string http_status_text(long code);

}  // namespace lumora
