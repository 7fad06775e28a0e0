#include "commands/subsections.h"

#include "course/records.h"

namespace lumora::commands {

Result<Reply> list_subsections(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  (void)page_id;
  return not_available(call.name);
}

Result<Reply> create_subsection(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  (void)page_id;
  LUMORA_TRY(const auto title, call.args.text("title"));
  (void)title;
  return not_available(call.name);
}

Result<Reply> update_subsection(CommandContext& call) {
  LUMORA_TRY(const auto subsection, call.args.record("subsection", &read_subsection));
  (void)subsection;
  return not_available(call.name);
}

Result<Reply> delete_subsection(CommandContext& call) {
  LUMORA_TRY(const auto subsection_id, call.args.text("subsectionId"));
  (void)subsection_id;
  return not_available(call.name);
}

Result<Reply> reorder_subsections(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  (void)page_id;
  LUMORA_TRY(const auto ids, call.args.text_list("ids"));
  (void)ids;
  return not_available(call.name);
}

}  // namespace lumora::commands
