#pragma once
// The argument of save_draft: one learner's code for one block in one run.

#include <string>

#include "util/json.h"
#include "util/result.h"

namespace lumora {

struct DraftReq {
  std::string run_id;
  std::string block_id;
  std::string code;
};

// Object or array form (course/record_reader.h); all three fields are required texts.
Result<DraftReq> read_draft_req(const json& value);

}  // namespace lumora
