#include "media/upload_sessions.h"

#include <unistd.h>

#include <fmt/format.h>

#include "media/file_io.h"
#include "util/clock.h"
#include "util/os_error.h"

namespace lumora {

namespace {

// Removes leading decimal digits; false when there are none.
bool skip_digits(std::string_view& text) {
  const auto end = text.find_first_not_of("0123456789");
  const auto count = end == std::string_view::npos ? text.size() : end;
  text.remove_prefix(count);
  return count > 0;
}

}  // namespace

bool is_upload_id(std::string_view name) {
  if (!name.starts_with("up-")) return false;
  name.remove_prefix(3);
  if (!skip_digits(name) || !name.starts_with('-')) return false;
  name.remove_prefix(1);
  return skip_digits(name) && name.empty();
}

UploadSessions& UploadSessions::instance() {
  static UploadSessions table;
  return table;
}

Result<std::string> UploadSessions::begin(const std::filesystem::path& spool_dir, std::string kind,
                                          std::string filename, std::string mime_type) {
  std::error_code error;
  std::filesystem::create_directories(spool_dir, error);
  if (error) return fail(os_error_text(error));

  std::lock_guard lock(mutex_);
  std::int64_t ms = now_ms();
  std::string id;
  while (true) {
    id = fmt::format("up-{}-{}", ms, ::getpid());
    // A finished or aborted upload leaves the table before its spool file is moved or
    // removed; an id whose spool file still exists is not free yet, or the new upload would
    // empty the file the other one is about to store.
    std::error_code ignored;
    if (!sessions_.contains(id) && !std::filesystem::exists(std::filesystem::symlink_status(spool_dir / id, ignored)))
      break;
    ++ms;
  }
  std::filesystem::path temp_path = spool_dir / id;
  LUMORA_TRY(const UniqueFd created, create_private_file(temp_path));
  sessions_.emplace(id, Session{std::move(kind), std::move(filename), std::move(mime_type), std::move(temp_path),
                                Sha256(), 0});
  return id;
}

Result<std::uint64_t> UploadSessions::append(std::string_view upload_id, std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(std::string(upload_id));
  if (found == sessions_.end()) return fail(std::string(kUnknownUpload));
  Session& session = found->second;
  if (bytes.empty()) return session.byte_count;

  LUMORA_TRY(const UniqueFd file, open_no_follow(session.temp_path, true));
  if (auto written = write_all_at(file.get(), session.byte_count, bytes); !written) {
    // Cut back what got through, so a retried chunk lands where the hash expects it.
    (void)::ftruncate(file.get(), static_cast<off_t>(session.byte_count));
    return fail(std::move(written).error());
  }
  session.hasher.update(bytes);
  session.byte_count += bytes.size();
  return session.byte_count;
}

std::optional<FinishedUpload> UploadSessions::take(std::string_view upload_id) {
  std::lock_guard lock(mutex_);
  auto node = sessions_.extract(std::string(upload_id));
  if (node.empty()) return std::nullopt;
  Session& session = node.mapped();
  return FinishedUpload{std::move(session.kind),      std::move(session.filename), std::move(session.mime_type),
                        std::move(session.temp_path), session.hasher.finish(),     session.byte_count};
}

void UploadSessions::abort(std::string_view upload_id) {
  std::lock_guard lock(mutex_);
  auto node = sessions_.extract(std::string(upload_id));
  if (!node.empty()) remove_file_quietly(node.mapped().temp_path);
}

}  // namespace lumora
