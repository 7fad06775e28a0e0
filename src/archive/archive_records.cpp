#include "archive/archive_records.h"

#include "course/record_reader.h"
#include "util/json_writer.h"
#include "util/path_text.h"

namespace lumora {

Result<SnapshotRequest> read_snapshot_request(const json& value) {
  SnapshotRequest request;
  RecordReader r(value, "SnapshotRequest", 3);
  r.text("projectId", request.project_id);
  r.text("contents", request.contents);
  r.text("note", request.note);
  LUMORA_CHECK(r.finish());
  return request;
}

Result<SaveTextFilter> read_save_text_filter(const json& value) {
  SaveTextFilter filter;
  RecordReader r(value, "SaveTextFilter", 2);
  r.text("name", filter.name);
  r.text_list("extensions", filter.extensions, true);
  LUMORA_CHECK(r.finish());
  return filter;
}

Result<SaveTextRequest> read_save_text_request(const json& value) {
  SaveTextRequest request;
  RecordReader r(value, "SaveTextRequest", 3);
  r.text("suggestedName", request.suggested_name);
  r.text("contents", request.contents);
  r.record_list("filters", request.filters, &read_save_text_filter, false);
  LUMORA_CHECK(r.finish());
  return request;
}

Result<SaveArchiveRequest> read_save_archive_request(const json& value) {
  SaveArchiveRequest request;
  RecordReader r(value, "SaveArchiveRequest", 3);
  r.optional_text("path", request.path);
  r.text("contents", request.contents);
  r.text("suggestedName", request.suggested_name);
  LUMORA_CHECK(r.finish());
  return request;
}

std::string saved_path_json(const std::filesystem::path& path) {
  std::string out;
  JsonObjectWriter(out).text("path", path_text(path));
  return out;
}

std::string opened_archive_json(const std::filesystem::path& path, std::string_view contents) {
  std::string out;
  JsonObjectWriter(out).text("path", path_text(path)).text("contents", contents);
  return out;
}

void write_record(std::string& out, const SnapshotInfo& info) {
  JsonObjectWriter(out)
      .text("path", path_text(info.path))
      .text("created", info.created)
      .text("note", info.note)
      .text("sum", info.sum);
}

std::string snapshot_infos_json(const std::vector<SnapshotInfo>& infos) { return records_json(infos); }

}  // namespace lumora
