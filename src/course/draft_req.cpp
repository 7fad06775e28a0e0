/*
 * Gives DraftReq a field table so the shared record reader can read a save_draft argument, and
 * exposes that reader as read_draft_req.
 */
#include "course/draft_req.h"

#include "course/record_reader.h"

namespace lumora {

// These fields have no column or column place because the request travels only as JSON.
template <>
struct RecordFields<DraftReq> {
  static constexpr std::string_view name = "DraftReq";
  static constexpr auto fields = std::make_tuple(field("runId", FieldKind::text, &DraftReq::run_id),
                                                 field("blockId", FieldKind::text, &DraftReq::block_id),
                                                 field("code", FieldKind::text, &DraftReq::code));
};

Result<DraftReq> read_draft_req(const json& value) { return read_record_fields<DraftReq>(value); }

}  // namespace lumora
