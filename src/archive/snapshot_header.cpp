/*
 * Reads the key-value header at the top of a snapshot file without blocking and without reading
 * far past it. read_snapshot_header opens the file and checks it, then takes lines one at a time
 * from LineReader. LineReader refills a single buffer and caps each line at kMaxHeaderLineBytes.
 * Every line is checked as UTF-8 before it is split. A capped line first loses any trailing
 * multi-byte sequence that the cap cut short, so the cut alone is not taken for bad UTF-8.
 */
#include "archive/snapshot_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "util/unique_fd.h"
#include "util/unicode_space.h"
#include "util/utf8.h"

namespace lumora {

namespace {

// Lines from a file descriptor through one fixed buffer, each line capped.
class LineReader {
 public:
  enum class Outcome { line, end, failed, too_long };

  explicit LineReader(int fd) : fd_(fd) {}

  // Appends buffered bytes up to and including the next line feed and refills when the buffer runs
  // dry. A line that would pass kMaxHeaderLineBytes is returned cut at the cap as too_long.
  Outcome next(std::string& line) {
    line.clear();
    for (;;) {
      const std::string_view pending(buffer_ + start_, end_ - start_);
      const auto feed = pending.find('\n');
      const std::size_t take = feed == std::string_view::npos ? pending.size() : feed + 1;
      if (line.size() + take > kMaxHeaderLineBytes) {
        line.append(pending.substr(0, kMaxHeaderLineBytes - line.size()));
        return Outcome::too_long;
      }
      line.append(pending.substr(0, take));
      start_ += take;
      if (feed != std::string_view::npos) return Outcome::line;
      if (!fill()) return Outcome::failed;
      // A refill that read nothing means end of file: a partial line gathered so far is still
      // returned, and end comes only when nothing was gathered.
      if (start_ == end_) return line.empty() ? Outcome::end : Outcome::line;
    }
  }

 private:
  bool fill() {
    start_ = end_ = 0;
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
      if (got >= 0) {
        end_ = static_cast<std::size_t>(got);
        return true;
      }
      if (errno != EINTR) return false;
    }
  }

  int fd_;
  char buffer_[8192];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

std::string_view strip_line_end(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The bytes of a capped line without a multi-byte sequence that the cap cut short.
std::string_view without_cut_sequence(std::string_view bytes) {
  std::size_t lead = bytes.size();
  // Walks back over at most three continuation bytes (10xxxxxx) to a lead byte. For example, bytes
  // ending E2 82 have lead E2, which needs 3 bytes while only 2 remain, so both are dropped.
  for (int back = 0; back < 3 && lead > 0; ++back) {
    if ((static_cast<unsigned char>(bytes[--lead]) & 0xC0) != 0x80) break;
  }
  if (lead == bytes.size()) return bytes;
  const auto first = static_cast<unsigned char>(bytes[lead]);
  const std::size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  // Lead bytes outside C2..F4 are kept, so the UTF-8 check still rejects them.
  const bool cut = first >= 0xC2 && first <= 0xF4 && bytes.size() - lead < needed;
  return cut ? bytes.substr(0, lead) : bytes;
}

}  // namespace

SnapshotHeader read_snapshot_header(const std::filesystem::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return {};
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};

  SnapshotHeader header;
  LineReader reader(fd.get());
  std::string raw;
  for (int count = 0; count < kMaxHeaderLines; ++count) {
    const auto outcome = reader.next(raw);
    if (outcome == LineReader::Outcome::end) break;
    if (outcome == LineReader::Outcome::too_long) {
      // What was read of it is judged like any line: bytes that are not UTF-8 void the header.
      if (!is_valid_utf8(without_cut_sequence(raw))) return {};
      break;
    }
    if (outcome == LineReader::Outcome::failed || !is_valid_utf8(raw)) return {};
    const std::string_view line = strip_line_end(raw);
    if (line.starts_with("-----")) continue;
    if (trim_unicode_space(line).empty()) break;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    header.insert_or_assign(std::string(trim_unicode_space(line.substr(0, colon))),
                            std::string(trim_unicode_space(line.substr(colon + 1))));
  }
  return header;
}

}  // namespace lumora
