#pragma once
// Names and writes the package files that builds place in the exports folder.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "build/compiler_client.h"
#include "util/atomic_file.h"
#include "util/result.h"

namespace lumora {

// "{slug}-{%Y%m%d-%H%M%S in UTC}.{zip for "scorm", else h5p}"
std::string package_file_name(std::string_view project_name, std::string_view format,
                              std::chrono::system_clock::time_point built_at);

// A package streamed into the exports folder as it arrives: the bytes go to a temporary
// file there (util/atomic_file.h), and finish() renames it to its package file name,
// stamped at that moment, replacing a file of that name. Until then nothing of it is
// visible, and a PackageFile that is not finished removes its temporary file. Errors are
// the OS error's text. One thread at a time.
class PackageFile final : public PackageSink {
 public:
  PackageFile(std::filesystem::path output_dir, std::string project_name, std::string format)
      : output_dir_(std::move(output_dir)), project_name_(std::move(project_name)), format_(std::move(format)) {}

  // Creates the exports folder with its parents and the temporary file.
  Status begin(std::optional<std::uint64_t> announced_length) override;
  Status write(std::string_view piece) override;
  // The path of the package file.
  Result<std::filesystem::path> finish();

 private:
  std::string name_now() const;

  std::filesystem::path output_dir_;
  std::string project_name_;
  std::string format_;
  std::optional<PendingFile> file_;
};

}  // namespace lumora
