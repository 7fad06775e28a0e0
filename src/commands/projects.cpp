#include "commands/projects.h"

#include "course/records.h"

namespace lumora::commands {

Result<Reply> list_projects(CommandContext& call) {
  (void)call;
  return not_available(call.name);
}

Result<Reply> create_project(CommandContext& call) {
  LUMORA_TRY(const auto name, call.args.text("name"));
  (void)name;
  return not_available(call.name);
}

Result<Reply> open_project(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  return not_available(call.name);
}

Result<Reply> update_project(CommandContext& call) {
  LUMORA_TRY(const auto project, call.args.record("project", &read_project));
  (void)project;
  return not_available(call.name);
}

Result<Reply> delete_project(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  (void)project_id;
  return not_available(call.name);
}

Result<Reply> import_project(CommandContext& call) {
  LUMORA_TRY(const auto project, call.args.record("project", &read_project));
  (void)project;
  LUMORA_TRY(const auto pages, call.args.any("pages"));
  (void)pages;
  LUMORA_TRY(const auto subsections, call.args.any("subsections"));
  (void)subsections;
  LUMORA_TRY(const auto blocks, call.args.any("blocks"));
  (void)blocks;
  return not_available(call.name);
}

}  // namespace lumora::commands
