/*
 * Implements the media library's descriptor-level file operations with POSIX calls, retrying reads
 * and writes interrupted by signals and turning errno into its text; atomic replacement is left to
 * write_file_atomically and PendingFile.
 */
#include "media/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "util/atomic_file.h"
#include "util/os_error.h"

namespace lumora {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWriteZero = "failed to write whole buffer";

Status copy_contents(int from, PendingFile& to) {
  // Copies in 1 MiB chunks, so a file of any size needs only this buffer in memory; a read of zero
  // bytes marks the end.
  std::vector<char> buffer(1 << 20);
  while (true) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(last_os_error_text());
    if (got == 0) return {};
    LUMORA_CHECK(to.write(std::string_view(buffer.data(), static_cast<std::size_t>(got))));
  }
}

}  // namespace

Result<UniqueFd> open_no_follow(const fs::path& path, bool for_writing) {
  // O_CLOEXEC keeps the descriptor from passing to a program started later through exec.
  const int fd = ::open(path.c_str(), (for_writing ? O_WRONLY : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(last_os_error_text());
  return UniqueFd(fd);
}

Result<UniqueFd> create_private_file(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return fail(last_os_error_text());
  // A file left by an earlier run keeps its old mode through O_CREAT; make it private too.
  if (::fchmod(fd.get(), 0600) != 0) return fail(last_os_error_text());
  return fd;
}

Status write_all_at(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return fail(last_os_error_text());
    // Without this check a write that transfers nothing would leave the loop spinning with the
    // bytes unchanged.
    if (written == 0) return fail(std::string(kWriteZero));
    const auto size = static_cast<std::size_t>(written);
    // A short write advances both: of 10 bytes at offset 0, a write of 4 continues with 6 bytes at
    // offset 4.
    bytes = bytes.subspan(size);
    offset += size;
  }
  return {};
}


Status write_file_replacing(const fs::path& target, std::span<const std::uint8_t> bytes) {
  return write_file_atomically(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               {.new_file_mode = 0600});
}

Status move_file_replacing(const fs::path& source, const fs::path& target) {
  if (::rename(source.c_str(), target.c_str()) == 0) return {};
  LUMORA_TRY(auto from, open_no_follow(source, false));
  LUMORA_TRY(auto copy, PendingFile::create(target, {.new_file_mode = 0600}));
  LUMORA_CHECK(copy_contents(from.get(), copy));
  LUMORA_CHECK(copy.commit());
  // The source is removed only after the copy has been committed, so a failed copy leaves the
  // source in place.
  remove_file_quietly(source);
  return {};
}

void remove_file_quietly(const fs::path& path) { (void)::unlink(path.c_str()); }

}  // namespace lumora
