#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include <fmt/format.h>

#include "util/os_error.h"

namespace lumora {

namespace {

namespace fs = std::filesystem;

// Keeps the temporary name within NAME_MAX however long the target's name is.
constexpr std::size_t kMaxNameInTempName = 200;
constexpr int kTempNameAttempts = 16;

Result<UniqueFd> open_folder(const fs::path& folder, bool refuse_links) {
  if (!refuse_links) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return fail(last_os_error_text());
    return fd;
  }
  // One component at a time, each without following a link.
  UniqueFd current(::open(folder.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current) return fail(last_os_error_text());
  for (const auto& component : folder.relative_path()) {
    if (component.empty()) continue;  // a trailing separator
    UniqueFd next(::openat(current.get(), component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return fail(last_os_error_text());
    current = std::move(next);
  }
  UniqueFd readable(::openat(current.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!readable) return fail(last_os_error_text());
  return readable;
}

std::string random_hex16() {
  std::array<unsigned char, 8> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;  // exclusive creation still protects the file; the name is only less random
    }
    filled += static_cast<std::size_t>(got);
  }
  std::string hex;
  for (const unsigned char b : bytes) hex += fmt::format("{:02x}", b);
  return hex;
}

Status write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(last_os_error_text());
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempHexDigits = 16;

}  // namespace

Result<PendingFile> PendingFile::create(const fs::path& target, AtomicWriteOptions options) {
  std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") return fail(os_error_text(EISDIR));
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  LUMORA_TRY(UniqueFd dir, open_folder(folder, options.refuse_links_in_folder));

  // A folder at the target would refuse the rename anyway; refuse it before a temporary
  // file appears beside it.
  struct stat existing {};
  if (::fstatat(dir.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
    return fail(os_error_text(EISDIR));

  const std::string stem = name.substr(0, kMaxNameInTempName);
  std::string temp_name;
  UniqueFd file;
  for (int attempt = 0; attempt < kTempNameAttempts && !file; ++attempt) {
    temp_name = "." + stem + "." + random_hex16() + std::string(kTempSuffix);
    file = UniqueFd(::openat(dir.get(), temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             static_cast<mode_t>(options.new_file_mode)));
    if (!file && errno != EEXIST) return fail(last_os_error_text());
  }
  if (!file) return fail(os_error_text(EEXIST));
  return PendingFile(std::move(dir), std::move(file), std::move(temp_name), std::move(name));
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    remove_temporary();
    folder_ = std::move(other.folder_);
    file_ = std::move(other.file_);
    temp_name_ = std::exchange(other.temp_name_, {});
    target_name_ = std::move(other.target_name_);
  }
  return *this;
}

PendingFile::~PendingFile() { remove_temporary(); }

void PendingFile::remove_temporary() {
  if (temp_name_.empty() || !folder_) return;
  ::unlinkat(folder_.get(), temp_name_.c_str(), 0);
  temp_name_.clear();
}

Status PendingFile::write(std::string_view bytes) { return write_all(file_.get(), bytes); }

Status PendingFile::commit() { return commit_as(target_name_); }

Status PendingFile::commit_as(const std::string& file_name) {
  struct stat existing {};
  if (::fstatat(folder_.get(), file_name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode)) {
    // Best effort: a file we may not chmod still gets written.
    (void)::fchmod(file_.get(), existing.st_mode & 07777);
  }
  if (::fsync(file_.get()) != 0) return fail(last_os_error_text());
  if (const int error = file_.close_now(); error != 0) return fail(os_error_text(error));
  if (::renameat(folder_.get(), temp_name_.c_str(), folder_.get(), file_name.c_str()) != 0)
    return fail(last_os_error_text());
  temp_name_.clear();
  // The new content is in place; flushing the folder makes the rename itself durable. A
  // file system that cannot flush folders has nothing more to offer, so this is not fatal.
  (void)::fsync(folder_.get());
  return {};
}

Status write_file_atomically(const fs::path& target, std::string_view contents, AtomicWriteOptions options) {
  LUMORA_TRY(PendingFile file, PendingFile::create(target, options));
  LUMORA_CHECK(file.write(contents));
  return file.commit();
}

bool is_temporary_file_name(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kTempSuffix)) return false;
  name.remove_suffix(kTempSuffix.size());
  // "." stem "." hex: at least one character of stem between the two points.
  if (name.size() < 1 + 1 + 1 + kTempHexDigits) return false;
  const std::string_view hex = name.substr(name.size() - kTempHexDigits);
  if (name[name.size() - kTempHexDigits - 1] != '.') return false;
  return std::ranges::all_of(hex, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace lumora
