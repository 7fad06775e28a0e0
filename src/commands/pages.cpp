#include "commands/pages.h"

#include "course/records.h"

namespace lumora::commands {

Result<Reply> list_pages(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  return not_available(call.name);
}

Result<Reply> create_page(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  LUMORA_TRY(const auto title, call.args.text("title"));
  (void)title;
  return not_available(call.name);
}

Result<Reply> update_page(CommandContext& call) {
  LUMORA_TRY(const auto page, call.args.record("page", &read_page));
  (void)page;
  return not_available(call.name);
}

Result<Reply> delete_page(CommandContext& call) {
  LUMORA_TRY(const auto page_id, call.args.text("pageId"));
  (void)page_id;
  return not_available(call.name);
}

Result<Reply> reorder_pages(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  LUMORA_TRY(const auto page_ids, call.args.text_list("pageIds"));
  (void)page_ids;
  return not_available(call.name);
}

}  // namespace lumora::commands
