#include "build/scorm_request.h"

#include "course/record_reader.h"

namespace lumora {

Result<ScormRequest> read_scorm_request(const json& value) {
  ScormRequest request;
  RecordReader r(value, "ScormRequest", 4);
  r.text("projectId", request.project_id);
  r.text("version", request.version);
  r.optional_uint32("masteryScore", request.mastery_score);
  r.optional_boolean("commitOnComplete", request.commit_on_complete);
  LUMORA_CHECK(r.finish());
  return request;
}

}  // namespace lumora
