/*
 * Writes, lists, reads and deletes a project's snapshot files within one folder.
 * write_snapshot_file names the file from its UTC second, writes it atomically, then prunes the
 * folder, keeping that name. list_snapshot_files reads each matching entry's header for its
 * created, note and sum values. read_snapshot_file and delete_snapshot_file first make sure the
 * given path lies within the folder before touching the file.
 */
#include "archive/snapshot_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "archive/project_file.h"
#include "archive/snapshot_header.h"
#include "media/confine_path.h"
#include "util/atomic_file.h"
#include "util/os_error.h"
#include "util/read_file.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

bool holds_nul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

std::string value_of(const SnapshotHeader& header, const std::string& key) {
  const auto found = header.find(key);
  return found == header.end() ? std::string() : found->second;
}

}  // namespace

Result<fs::path> snapshot_dir(const fs::path& data_dir, std::string_view project_id) {
  const bool plain = !project_id.empty() && project_id != "." && project_id != ".." &&
                     project_id.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
  if (!plain) return fail(std::string(kProjectIdNotUsable));
  return data_dir / "snapshots" / fs::path(std::string(project_id));
}

std::string snapshot_file_name(std::int64_t unix_seconds) {
  const auto time = static_cast<std::time_t>(unix_seconds);
  std::tm utc{};
  ::gmtime_r(&time, &utc);
  char name[64];
  // The fixed-width stamp makes names sort in time order, which prune_snapshots relies on.
  const std::size_t length = std::strftime(name, sizeof name, "%Y%m%dT%H%M%S", &utc);
  return std::string(name, length) + "." + std::string(kProjectExtension);
}

Result<fs::path> write_snapshot_file(const fs::path& folder, std::string_view contents, std::int64_t unix_seconds) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(os_error_text(error));
  const fs::path name = snapshot_file_name(unix_seconds);
  const fs::path path = folder / name;
  LUMORA_CHECK(write_file_atomically(path, contents));
  // Pruning runs only after a successful write; a pruning error fails the call, but the new file
  // stays.
  LUMORA_CHECK(prune_snapshots(folder, name, kSnapshotLimit));
  return path;
}

Status prune_snapshots(const fs::path& folder, const fs::path& keep, std::size_t limit) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return fail(os_error_text(error));
  std::vector<std::string> candidates;
  std::size_t count = 0;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    // A failed step ends the scan, and the entries counted so far are still pruned.
    if (error) break;
    const fs::path name = entries->path().filename();
    if (!has_project_extension(name)) continue;
    ++count;
    // The kept name counts toward the limit but never becomes a candidate for deletion.
    if (name != keep) candidates.push_back(name.native());
  }
  if (count <= limit) return {};
  std::sort(candidates.begin(), candidates.end());
  // Example: 53 entries with limit 50 delete the three first-sorting candidates. With limit 0 the
  // kept file still counts, so the excess is capped at the number of candidates.
  const std::size_t excess = std::min(count - limit, candidates.size());
  for (std::size_t i = 0; i < excess; ++i) {
    // unlink, not remove: a folder named like a snapshot stays, as any undeletable entry does.
    (void)::unlink((folder / candidates[i]).c_str());
  }
  return {};
}

Result<std::vector<SnapshotInfo>> list_snapshot_files(const fs::path& folder) {
  struct stat info {};
  // A folder that cannot be stat'ed, such as one never written, gives an empty list rather than an
  // error.
  if (::stat(folder.c_str(), &info) != 0) return std::vector<SnapshotInfo>{};
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return fail(os_error_text(error));
  std::vector<SnapshotInfo> infos;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) break;
    const fs::path path = folder / entries->path().filename();
    if (!has_project_extension(path)) continue;
    const SnapshotHeader header = read_snapshot_header(path);
    infos.push_back(SnapshotInfo{path, value_of(header, "created"), value_of(header, "note"), value_of(header, "sum")});
  }
  // created values compare as strings, so an empty one sorts last, and equal values keep directory
  // order.
  std::stable_sort(infos.begin(), infos.end(),
                   [](const SnapshotInfo& a, const SnapshotInfo& b) { return a.created > b.created; });
  return infos;
}

Result<std::string> read_snapshot_file(const fs::path& folder, const fs::path& path) {
  // Confinement comes first, so the extension test sees the resolved name, not the name passed in.
  LUMORA_TRY(const fs::path resolved, confine_path(folder, path));
  if (!has_project_extension(resolved)) return fail(std::string(kNotASnapshot));
  return read_utf8_file(resolved);
}

Status delete_snapshot_file(const fs::path& folder, const fs::path& path) {
  // A NUL byte would cut the path short at the system calls.
  if (holds_nul(path)) return fail(std::string(kPathNotUsable));
  std::error_code error;
  const fs::path resolved_folder = fs::canonical(folder, error);
  if (error) return fail(os_error_text(error));
  // Both paths are resolved with links followed. A link inside the folder that leads outside fails
  // the containment check, and a link that leads inside has its target deleted.
  const fs::path resolved = fs::canonical(path, error);
  if (error) return fail(os_error_text(error));
  if (!path_is_within(resolved, resolved_folder)) return fail(std::string(kSnapshotNotInFolder));
  if (!has_project_extension(resolved)) return fail(std::string(kNotASnapshot));
  if (::unlink(resolved.c_str()) != 0) return fail(last_os_error_text());
  return {};
}

}  // namespace lumora
