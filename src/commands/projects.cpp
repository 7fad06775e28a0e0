/*
 * Handles project commands against the database. A new project gets an id from new_uuid_v4, equal
 * created and updated times from now_seconds, and fixed default metadata and H5P settings. open
 * answers an error when the id is unknown, and update passes the current time along with the
 * record. import_project reads the project and its page, subsection and block lists from one call
 * and writes them together.
 */
#include "commands/projects.h"

#include "course/project_import.h"
#include "course/record_list_reader.h"
#include "course/records.h"
#include "db/course_queries.h"
#include "db/project_import.h"
#include "db/projects.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace lumora::commands {

namespace {

// The settings a new project starts with, stored exactly as written here.
constexpr std::string_view kNewProjectMetadata = R"({"author":"","description":"","moodleVersion":"4.4"})";
constexpr std::string_view kNewProjectH5pSettings =
    R"({"defaultTableOfContents":true,"progressIndicators":true,"baseColor":"#4f8ef7"})";

}  // namespace

Result<Reply> list_projects(CommandContext& call) {
  LUMORA_TRY(auto projects, db::list_projects_json(*call.state.db));
  return Reply::from_json_text(std::move(projects));
}

Result<Reply> create_project(CommandContext& call) {
  LUMORA_TRY(auto name, call.args.text("name"));
  Project project;
  project.id = new_uuid_v4();
  project.name = std::move(name);
  // updated_at copies created_at instead of reading the clock again, so a new project shows equal
  // times.
  project.created_at = now_seconds();
  project.updated_at = project.created_at;
  project.metadata = kNewProjectMetadata;
  project.h5p_settings = kNewProjectH5pSettings;
  LUMORA_CHECK(db::insert_project(*call.state.db, project));
  return Reply::from_json_text(record_json(project));
}

Result<Reply> open_project(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(const auto project, db::fetch_project(*call.state.db, project_id));
  // Unlike get_media_data_url, a missing row here is an error rather than null.
  if (!project) return fail("Project not found");
  return Reply::from_json_text(record_json(*project));
}

Result<Reply> update_project(CommandContext& call) {
  LUMORA_TRY(const auto project, call.args.record("project", &read_project));
  LUMORA_CHECK(db::update_project(*call.state.db, project, now_seconds()));
  return Reply::null();
}

Result<Reply> delete_project(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_CHECK(db::delete_project(*call.state.db, project_id));
  return Reply::null();
}

Result<Reply> import_project(CommandContext& call) {
  ProjectImport import;
  LUMORA_TRY(import.project, call.args.record("project", &read_project));
  // record_list refuses a value whose text does not start with '[' before the list reader sees it.
  LUMORA_TRY(import.pages, call.args.record_list("pages", &read_page_list));
  LUMORA_TRY(import.subsections, call.args.record_list("subsections", &read_subsection_list));
  LUMORA_TRY(import.blocks, call.args.record_list("blocks", &read_block_list));
  LUMORA_CHECK(db::import_project_rows(*call.state.db, import));
  return Reply::null();
}

}  // namespace lumora::commands
