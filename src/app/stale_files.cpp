/*
 * Deletes leftovers of interrupted writes at start-up by scanning a fixed set of folders.
 * for_each_entry opens a folder once and stats each entry relative to that descriptor without
 * following links. remove_old_files unlinks regular files whose name passes a pattern and whose
 * modification time is older than a cutoff. remove_stale_files adds every subfolder of
 * data_dir/snapshots to the list, applies the temporary-file pattern to those folders, and applies
 * the upload-id pattern to the spool folder.
 */
#include "app/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "media/media_store.h"
#include "media/upload_sessions.h"
#include "util/atomic_file.h"
#include "util/unique_fd.h"

namespace lumora {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Keeps the nanoseconds of st_mtim, so the time compares directly with the `now` passed in.
Clock::time_point changed_at(const struct stat& info) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(info.st_mtim.tv_sec) +
                                                                       std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

// Calls `visit` with the name and the link's own metadata of each entry of `folder`.
void for_each_entry(const fs::path& folder, const std::function<void(int, const char*, const struct stat&)>& visit) {
  // A missing or unreadable folder is passed over, and no entry is visited.
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return;
  const int folder_fd = fd.get();
  // On success fdopendir owns the descriptor, so UniqueFd gives it up first; folder_fd stays valid
  // for fstatat and unlinkat for as long as dir lives.
  DirHandle dir(::fdopendir(fd.release()));
  if (!dir) {
    ::close(folder_fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    struct stat info {};
    // An entry that disappears between readdir and fstatat is skipped; AT_SYMLINK_NOFOLLOW makes a
    // link report itself, so S_ISREG turns it away later.
    if (::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) visit(folder_fd, entry->d_name, info);
  }
}

void remove_old_files(const fs::path& folder, bool (*matches)(std::string_view), Clock::time_point older_than) {
  for_each_entry(folder, [&](int folder_fd, const char* name, const struct stat& info) {
    // With a one-hour cutoff, a file changed 90 minutes ago is removed and one changed 30 minutes
    // ago stays; a failed unlinkat is ignored.
    if (S_ISREG(info.st_mode) && matches(name) && changed_at(info) < older_than) ::unlinkat(folder_fd, name, 0);
  });
}

}  // namespace

void remove_stale_files(const AppState& state, Clock::time_point now) {
  const auto temporaries_before = now - kStaleTemporaryAge;
  std::vector<fs::path> folders = {state.output_dir, media_dir(state.data_dir)};
  const fs::path snapshots = state.data_dir / "snapshots";
  for_each_entry(snapshots, [&](int, const char* name, const struct stat& info) {
    // Because entries are not followed through links, only real subfolders are added, and "." and
    // ".." are kept out.
    if (S_ISDIR(info.st_mode) && std::string_view(name) != "." && std::string_view(name) != "..")
      folders.push_back(snapshots / name);
  });
  for (const auto& folder : folders) remove_old_files(folder, &is_temporary_file_name, temporaries_before);
  // Spool files get the longer 24-hour age and their own upload-id name pattern.
  remove_old_files(spool_dir(state.data_dir), &is_upload_id, now - kStaleSpoolAge);
}

}  // namespace lumora
