#pragma once
// Operating-system error texts, worded the way the whole program reports them:
// "No such file or directory (os error 2)".

#include <string>
#include <system_error>

namespace lumora {

std::string os_error_text(int error_number);
std::string os_error_text(const std::error_code& code);
// The text for the current errno.
std::string last_os_error_text();

}  // namespace lumora
