#pragma once
// Replaces a file's whole content so that readers and crashes see either the old file or
// the new one, never a mix or a truncated file.
//
// Contract of write_file_atomically(target, contents):
// - REQUIRES: the folder of `target` exists (the caller creates it); `target` names a file
//   (a non-empty last component that is not "." or "..").
// - The bytes go to a temporary file in the same folder, named
//   "." + <file name> + "." + 16 hex digits + ".tmp", created exclusively and never through
//   a link; they are flushed to disk (fsync) and the temporary file is then renamed onto
//   `target`. The temporary name ends in ".tmp", so it never passes an extension test
//   that looks for the target's own extension.
// - A link at `target` itself is replaced by the new file, never written through. Callers
//   that want to write through a link resolve it first.
// - With `refuse_links_in_folder`, every component of the folder path is opened without
//   following links, so a folder swapped for a link after the caller checked it fails
//   ("Not a directory (os error 20)") instead of redirecting the write.
//   Use it with canonical folder paths only (they hold no links).
// - A new file gets `new_file_mode` (default 0666) less the umask; an existing regular
//   file keeps its permission bits.
// - On any failure the temporary file is removed, `target` is left as it was, and the
//   error is the operating system's text ("No space left on device (os error 28)").
// - Thread-safe; concurrent writers of one target each install a complete file, the last
//   rename wins.

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"
#include "util/unique_fd.h"

namespace lumora {

struct AtomicWriteOptions {
  bool refuse_links_in_folder = false;
  // Mode of a new file (less the umask); 0600 for files only this user may read.
  unsigned new_file_mode = 0666;
};

Status write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                             AtomicWriteOptions options = {});

// The same replacement for content that arrives in pieces: the temporary file is created
// by create(), grows by write() and is flushed and renamed into place by commit(). Until
// commit() the target is untouched; a PendingFile that is destroyed without a successful
// commit() removes its temporary file. Move-only; one thread at a time.
class PendingFile {
 public:
  // REQUIRES, naming and failures as for write_file_atomically.
  static Result<PendingFile> create(const std::filesystem::path& target, AtomicWriteOptions options = {});

  PendingFile(PendingFile&& other) noexcept = default;
  PendingFile& operator=(PendingFile&& other) noexcept;
  ~PendingFile();

  Status write(std::string_view bytes);
  // Renames onto the target given to create(), or onto `file_name` in the same folder. A
  // regular file that is replaced lends the new one its permission bits.
  Status commit();
  Status commit_as(const std::string& file_name);

 private:
  PendingFile(UniqueFd folder, UniqueFd file, std::string temp_name, std::string target_name)
      : folder_(std::move(folder)), file_(std::move(file)), temp_name_(std::move(temp_name)),
        target_name_(std::move(target_name)) {}
  void remove_temporary();

  UniqueFd folder_;
  UniqueFd file_;
  std::string temp_name_;  // empty once renamed or removed
  std::string target_name_;
};

// Whether `file_name` has the form of the temporary files above:
// "." + at least one character + "." + 16 lowercase hex digits + ".tmp".
bool is_temporary_file_name(std::string_view file_name);

}  // namespace lumora
