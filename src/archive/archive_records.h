#pragma once
// The records of snapshots, archives and text exports: the requests read from a command's
// `req` argument (object or array form, through RecordReader) and the answers written as
// JSON objects with their keys in field order.
//
// Paths are written as UTF-8 text; a name that is not valid UTF-8 has each invalid part
// replaced by U+FFFD.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/json.h"
#include "util/result.h"

namespace lumora {

struct SnapshotRequest {
  std::string project_id;
  std::string contents;
  std::string note;  // required, but the file holds `contents` alone
};

struct SaveTextFilter {
  std::string name;
  std::vector<std::string> extensions;  // may be empty
};

struct SaveTextRequest {
  std::string suggested_name;
  std::string contents;
  std::vector<SaveTextFilter> filters;  // absent: none
};

struct SaveArchiveRequest {
  std::optional<std::string> path;  // absent or null: ask with the save dialog
  std::string contents;
  std::string suggested_name;
};

struct SnapshotInfo {
  std::filesystem::path path;
  std::string created;
  std::string note;
  std::string sum;
};

Result<SnapshotRequest> read_snapshot_request(const json& value);
Result<SaveTextFilter> read_save_text_filter(const json& value);
Result<SaveTextRequest> read_save_text_request(const json& value);
Result<SaveArchiveRequest> read_save_archive_request(const json& value);

// {"path":…}
std::string saved_path_json(const std::filesystem::path& path);
// {"path":…,"contents":…}
std::string opened_archive_json(const std::filesystem::path& path, std::string_view contents);
// {"path":…,"created":…,"note":…,"sum":…}
void write_record(std::string& out, const SnapshotInfo& info);
// [{"path":…,"created":…,"note":…,"sum":…}, …]
std::string snapshot_infos_json(const std::vector<SnapshotInfo>& infos);

}  // namespace lumora
