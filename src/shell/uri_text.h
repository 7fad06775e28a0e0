#pragma once
// Small URI text helpers of the shell.

#include <string>
#include <string_view>

namespace lumora::shell {

// "%XX" becomes its byte; a "%" not followed by two hex digits stays as it is. The result
// may be any bytes (callers decide what invalid UTF-8 means for them).
std::string percent_decode(std::string_view text);

// "scheme://host[:port]" of an absolute hierarchical URI, the scheme in lower case;
// "null" for anything else (about:, data:, text without "://").
std::string origin_of(std::string_view uri);

}  // namespace lumora::shell
