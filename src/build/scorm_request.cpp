/*
 * Describes ScormRequest's fields to the record reader, which fills a ScormRequest from a JSON
 * object or array.
 */
#include "build/scorm_request.h"

#include "course/record_reader.h"

namespace lumora {

template <>
struct RecordFields<ScormRequest> {
  static constexpr std::string_view name = "ScormRequest";
  // The tuple order is the array form's element order: the two text fields come first, and the two
  // nullable fields may be left out.
  static constexpr auto fields =
      std::make_tuple(field("projectId", FieldKind::text, &ScormRequest::project_id),
                      field("version", FieldKind::text, &ScormRequest::version),
                      field("masteryScore", FieldKind::nullable, &ScormRequest::mastery_score),
                      field("commitOnComplete", FieldKind::nullable, &ScormRequest::commit_on_complete));
};

Result<ScormRequest> read_scorm_request(const json& value) { return read_record_fields<ScormRequest>(value); }

}  // namespace lumora
