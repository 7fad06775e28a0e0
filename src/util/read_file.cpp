/*
 * Reads a whole file into a string through POSIX calls. UniqueFd closes the descriptor on every
 * return path, and read_utf8_file adds a UTF-8 check on top of read_file_bytes.
 */
#include "util/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/os_error.h"
#include "util/unique_fd.h"
#include "util/utf8.h"

namespace lumora {

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return fail(last_os_error_text());
  struct stat info {};
  std::string bytes;
  // The size from fstat is only a reserve hint for regular files. Reading always continues to end
  // of file, so a size of 0 or a size that changes meanwhile still reads everything.
  if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(last_os_error_text());
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

Result<std::string> read_utf8_file(const std::filesystem::path& path) {
  LUMORA_TRY(std::string text, read_file_bytes(path));
  if (!is_valid_utf8(text)) return fail(std::string(kNotUtf8Stream));
  return text;
}

}  // namespace lumora
