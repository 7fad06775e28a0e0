#include "commands/projects.h"

#include "course/project_import.h"
#include "course/record_list_reader.h"
#include "course/records.h"
#include "db/course_queries.h"
#include "db/project_import.h"
#include "db/record_binds.h"
#include "db/record_rows.h"
#include "db/run_statement.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace lumora::commands {

namespace {

constexpr std::string_view kProjectsByRecency = "SELECT * FROM projects ORDER BY updated_at DESC";
constexpr std::string_view kInsertProject =
    "INSERT INTO projects (id, name, created_at, updated_at, metadata, h5p_settings)\n"
    "             VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kUpdateProject =
    "UPDATE projects SET name=?, updated_at=?, metadata=?, h5p_settings=? WHERE id=?";
constexpr std::string_view kDeleteProject = "DELETE FROM projects WHERE id = ?";
// The statement texts are a fixed contract to the byte, line feeds and indentation too: the lengths catch a reflow.
static_assert(kInsertProject.size() == 118);

// The settings a new project starts with, stored exactly as written here.
constexpr std::string_view kNewProjectMetadata = R"({"author":"","description":"","moodleVersion":"4.4"})";
constexpr std::string_view kNewProjectH5pSettings =
    R"({"defaultTableOfContents":true,"progressIndicators":true,"baseColor":"#4f8ef7"})";

}  // namespace

Result<Reply> list_projects(CommandContext& call) {
  LUMORA_TRY(auto connection, call.state.db->acquire());
  LUMORA_TRY(auto statement, connection->prepare(kProjectsByRecency));
  LUMORA_TRY(auto projects, db::rows_json(statement, &db::project_from_row));
  return Reply::from_json_text(std::move(projects));
}

Result<Reply> create_project(CommandContext& call) {
  LUMORA_TRY(auto name, call.args.text("name"));
  Project project;
  project.id = new_uuid_v4();
  project.name = std::move(name);
  project.created_at = now_seconds();
  project.updated_at = project.created_at;
  project.metadata = kNewProjectMetadata;
  project.h5p_settings = kNewProjectH5pSettings;

  LUMORA_TRY(auto connection, call.state.db->acquire());
  LUMORA_TRY(auto statement, connection->prepare(kInsertProject));
  db::bind_row_columns(statement, project);
  LUMORA_CHECK(statement.run());
  return Reply::from_json_text(record_json(project));
}

Result<Reply> open_project(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_TRY(const auto project, db::fetch_project(*call.state.db, project_id));
  if (!project) return fail("Project not found");
  return Reply::from_json_text(record_json(*project));
}

Result<Reply> update_project(CommandContext& call) {
  LUMORA_TRY(const auto project, call.args.record("project", &read_project));
  LUMORA_CHECK(db::run_statement(*call.state.db, kUpdateProject, project.name, now_seconds(), project.metadata,
                                 project.h5p_settings, project.id));
  return Reply::null();
}

Result<Reply> delete_project(CommandContext& call) {
  LUMORA_TRY(const auto project_id, call.args.text("projectId"));
  LUMORA_CHECK(db::run_statement(*call.state.db, kDeleteProject, project_id));
  return Reply::null();
}

Result<Reply> import_project(CommandContext& call) {
  ProjectImport import;
  LUMORA_TRY(import.project, call.args.record("project", &read_project));
  LUMORA_TRY(import.pages, call.args.record_list("pages", &read_page_list));
  LUMORA_TRY(import.subsections, call.args.record_list("subsections", &read_subsection_list));
  LUMORA_TRY(import.blocks, call.args.record_list("blocks", &read_block_list));
  LUMORA_CHECK(db::import_project_rows(*call.state.db, import));
  return Reply::null();
}

}  // namespace lumora::commands
