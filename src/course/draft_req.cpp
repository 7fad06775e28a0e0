#include "course/draft_req.h"

#include "course/record_reader.h"

namespace lumora {

Result<DraftReq> read_draft_req(const json& value) {
  DraftReq req;
  RecordReader r(value, "DraftReq", 3);
  r.text("runId", req.run_id);
  r.text("blockId", req.block_id);
  r.text("code", req.code);
  LUMORA_CHECK(r.finish());
  return req;
}

}  // namespace lumora
