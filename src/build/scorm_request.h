#pragma once
// The argument of export_scorm: which project to build as a SCORM package, and the
// package's SCORM settings.

#include <cstdint>
#include <optional>
#include <string>

#include "util/json.h"
#include "util/result.h"

namespace lumora {

struct ScormRequest {
  std::string project_id;
  std::string version;
  std::optional<std::uint32_t> mastery_score;
  std::optional<bool> commit_on_complete;
};

// Object or array form (two to four elements); the error is the record reader's text.
Result<ScormRequest> read_scorm_request(const json& value);

}  // namespace lumora
