#include "build/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/os_error.h"
#include "util/uuid.h"

namespace lumora {

namespace {

// A temporary file that is removed unless it has been renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  Status create() {
    // Mode 0666 lets the umask decide, as for any newly created file.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      kept_ = true;  // nothing was created
      return fail(last_os_error_text());
    }
    return {};
  }

  Status write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(last_os_error_text());
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }

  Status copy_mode_of(const std::filesystem::path& existing) {
    struct stat info {};
    if (::stat(existing.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    if (::fchmod(fd_, info.st_mode & 07777) != 0) return fail(last_os_error_text());
    return {};
  }

  Status finish_as(const std::filesystem::path& target) {
    if (::fsync(fd_) != 0) return fail(last_os_error_text());
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return fail(last_os_error_text());
    if (::rename(path_.c_str(), target.c_str()) != 0) return fail(last_os_error_text());
    kept_ = true;
    return {};
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace

Status replace_file(const std::filesystem::path& target, std::string_view bytes) {
  // A hidden name in the same folder, so the rename never crosses a file system; its length
  // does not depend on the target's, which may itself be close to the file-name limit.
  TemporaryFile temporary(target.parent_path() / (".lumora-" + new_uuid_v4() + ".tmp"));
  LUMORA_CHECK(temporary.create());
  LUMORA_CHECK(temporary.write_all(bytes));
  LUMORA_CHECK(temporary.copy_mode_of(target));
  return temporary.finish_as(target);
}

}  // namespace lumora
