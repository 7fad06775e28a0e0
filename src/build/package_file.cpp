/*
 * Builds an export file name from a project name, format and UTC time. PackageFile streams a
 * package into a temporary file, and finish renames it to a name stamped at completion.
 */
#include "build/package_file.h"

#include <ctime>

#include <fmt/format.h>

#include "build/slug.h"
#include "util/os_error.h"

namespace lumora {

std::string package_file_name(std::string_view project_name, std::string_view format,
                              std::chrono::system_clock::time_point built_at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(built_at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  // The stamp is 15 characters for a four-digit year, so 32 bytes hold it.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  // Any format other than "scorm" gets .h5p; "My Course" with "scorm" becomes
  // "My-Course-{stamp}.zip".
  return fmt::format("{}-{}.{}", slugify(project_name), stamp, format == "scorm" ? "zip" : "h5p");
}

std::string PackageFile::name_now() const {
  return package_file_name(project_name_, format_, std::chrono::system_clock::now());
}

Status PackageFile::begin(std::optional<std::uint64_t>) {
  std::error_code error;
  std::filesystem::create_directories(output_dir_, error);
  if (error) return fail(os_error_text(error));
  LUMORA_TRY(auto file, PendingFile::create(output_dir_ / name_now()));
  file_.emplace(std::move(file));
  return {};
}

// Needs a successful begin first, since that is what sets file_.
Status PackageFile::write(std::string_view piece) { return file_->write(piece); }

Result<std::filesystem::path> PackageFile::finish() {
  // When begin has not run, it runs here, so finish commits a file even when nothing was written.
  if (!file_) LUMORA_CHECK(begin(std::nullopt));
  // The name is stamped when the package is complete, not when its first byte came.
  const std::string name = name_now();
  LUMORA_CHECK(file_->commit_as(name));
  file_.reset();
  return output_dir_ / name;
}

}  // namespace lumora
