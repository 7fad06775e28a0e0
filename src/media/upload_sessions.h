#pragma once
// The process-wide table of open chunked uploads, behind one mutex.
//
// A session is entered by begin() and leaves by take() or abort(). Every operation runs
// wholly under the table lock, so chunk writes of all uploads happen one at a time and a
// session's hash always covers exactly the bytes in its spool file, in file order.
//
// The spool file is not held open between calls: each chunk reopens it (without following
// a link), so any number of open uploads costs no file descriptors. A chunk that fails
// part-way is cut back off the file, so hash, byte count and file always agree.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "media/content_hash.h"
#include "util/result.h"

namespace lumora {

inline constexpr std::string_view kUnknownUpload = "unknown upload";

// Whether `name` has the form of an upload id, which is also its spool file's name:
// "up-" + decimal digits + "-" + decimal digits.
bool is_upload_id(std::string_view name);

// A session taken out of the table: its hash completed, its spool file closed.
struct FinishedUpload {
  std::string kind;
  std::string filename;
  std::string mime_type;
  std::filesystem::path temp_path;
  std::string content_hash;
  std::uint64_t byte_count = 0;
};

class UploadSessions {
 public:
  // The one table of the process.
  static UploadSessions& instance();

  // Creates `spool_dir` when missing, then under the lock forms a free upload id
  // ("up-<ms>-<pid>", the milliseconds raised while an open session holds the id), creates
  // (or empties) its spool file, 0600, and enters the session.
  Result<std::string> begin(const std::filesystem::path& spool_dir, std::string kind, std::string filename,
                            std::string mime_type);
  // Appends a chunk; the answer is the session's byte count after it.
  Result<std::uint64_t> append(std::string_view upload_id, std::span<const std::uint8_t> bytes);
  // Takes the session out; absent when the id is not in the table.
  std::optional<FinishedUpload> take(std::string_view upload_id);
  // Takes the session out and removes its spool file; an unknown id is no error.
  void abort(std::string_view upload_id);


 private:
  struct Session {
    std::string kind;
    std::string filename;
    std::string mime_type;
    std::filesystem::path temp_path;
    Sha256 hasher;
    std::uint64_t byte_count = 0;
  };

  std::mutex mutex_;
  std::unordered_map<std::string, Session> sessions_;
};

}  // namespace lumora
