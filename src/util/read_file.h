#pragma once
// Reading a whole file.

#include <filesystem>
#include <string>

#include "util/result.h"

namespace lumora {

inline constexpr std::string_view kNotUtf8Stream = "stream did not contain valid UTF-8";

// The file's bytes; the error is the operating system's text.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// The file's text; bytes that are not UTF-8 fail with kNotUtf8Stream.
Result<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace lumora
