#pragma once
// The header at the top of a snapshot file: lines "key: value" that the listing shows.
//
// read_snapshot_header(path) never fails and never blocks:
// - the file is opened non-blocking and read only when it is a regular file (links
//   followed); a FIFO, device or folder named like a snapshot gives the empty map;
// - at most kMaxHeaderLines lines are read through one buffer of 8192 bytes; a line is
//   everything up to and including the next line feed, or up to the end of the file;
// - a read error, or a line that is not valid UTF-8, gives the empty map (pairs read
//   before it are dropped);
// - one trailing "\n" and then one "\r" are removed; a line beginning "-----" is passed
//   over; a line that is empty after trimming Unicode White_Space ends the header; a line
//   holding ":" is split at the first ":" into a trimmed key and a trimmed value (a later
//   pair with the same key replaces the earlier value; the key may be empty); any other
//   line is passed over. Every line read counts toward the limit.
// - a line longer than kMaxHeaderLineBytes (line feed included) is not a header line:
//   it ends the header like a blank line (unless its first kMaxHeaderLineBytes bytes are
//   not UTF-8, which gives the empty map), so a huge file without line breaks costs at
//   most that many bytes.

#include <filesystem>
#include <map>
#include <string>

namespace lumora {

inline constexpr int kMaxHeaderLines = 24;
inline constexpr std::size_t kMaxHeaderLineBytes = 16 * 1024;

using SnapshotHeader = std::map<std::string, std::string>;

SnapshotHeader read_snapshot_header(const std::filesystem::path& path);

}  // namespace lumora
