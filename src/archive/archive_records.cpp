/*
 * Gives each request type a record name and an ordered list of JSON keys, field kinds and member
 * pointers, which read_record_fields uses to fill the struct; each read_ function is one
 * instantiation of that reader. The answer writers chain JsonObjectWriter calls and turn paths
 * into text through path_text.
 */
#include "archive/archive_records.h"

#include "course/field_table.h"
#include "course/record_reader.h"
#include "util/json_writer.h"
#include "util/path_text.h"

namespace lumora {

template <>
struct RecordFields<SnapshotRequest> {
  static constexpr std::string_view name = "SnapshotRequest";
  // The JSON keys are the camelCase names on the wire, such as "projectId"; renaming a key here
  // changes what requests must send.
  static constexpr auto fields = std::make_tuple(field("projectId", FieldKind::text, &SnapshotRequest::project_id),
                                                 field("contents", FieldKind::text, &SnapshotRequest::contents),
                                                 field("note", FieldKind::text, &SnapshotRequest::note));
};

template <>
struct RecordFields<SaveTextFilter> {
  static constexpr std::string_view name = "SaveTextFilter";
  // extensions uses the plain list kind, while SaveTextRequest's filters uses list_or_empty.
  static constexpr auto fields = std::make_tuple(field("name", FieldKind::text, &SaveTextFilter::name),
                                                 field("extensions", FieldKind::list, &SaveTextFilter::extensions));
};

template <>
struct RecordFields<SaveTextRequest> {
  static constexpr std::string_view name = "SaveTextRequest";
  static constexpr auto fields =
      std::make_tuple(field("suggestedName", FieldKind::text, &SaveTextRequest::suggested_name),
                      field("contents", FieldKind::text, &SaveTextRequest::contents),
                      field("filters", FieldKind::list_or_empty, &SaveTextRequest::filters));
};

template <>
struct RecordFields<SaveArchiveRequest> {
  static constexpr std::string_view name = "SaveArchiveRequest";
  static constexpr auto fields =
      std::make_tuple(field("path", FieldKind::nullable, &SaveArchiveRequest::path),
                      field("contents", FieldKind::text, &SaveArchiveRequest::contents),
                      field("suggestedName", FieldKind::text, &SaveArchiveRequest::suggested_name));
};

Result<SnapshotRequest> read_snapshot_request(const json& value) { return read_record_fields<SnapshotRequest>(value); }
Result<SaveTextFilter> read_save_text_filter(const json& value) { return read_record_fields<SaveTextFilter>(value); }
Result<SaveTextRequest> read_save_text_request(const json& value) { return read_record_fields<SaveTextRequest>(value); }
Result<SaveArchiveRequest> read_save_archive_request(const json& value) {
  return read_record_fields<SaveArchiveRequest>(value);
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

// Appends to `out` instead of returning a new string, so several records can be written into one
// buffer.
void write_record(std::string& out, const SnapshotInfo& info) {
  JsonObjectWriter(out)
      .text("path", path_text(info.path))
      .text("created", info.created)
      .text("note", info.note)
      .text("sum", info.sum);
}

// The objects are written in the order of `infos`.
std::string snapshot_infos_json(const std::vector<SnapshotInfo>& infos) { return records_json(infos); }

}  // namespace lumora
