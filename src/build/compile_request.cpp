#include "build/compile_request.h"

#include "build/course_json.h"
#include "build/library_images.h"
#include "build/media_refs.h"
#include "db/course_queries.h"

namespace lumora {

namespace {

std::string json_or_null(const std::optional<std::string>& text) { return text ? json_quote(*text) : "null"; }

}  // namespace

Result<CompileRequest> assemble_compile_request(AppState& state, const CompileParams& params) {
  db::Pool& pool = *state.db;
  LUMORA_TRY(auto project, db::fetch_project(pool, params.project_id));
  if (!project) return fail("Project not found");
  LUMORA_TRY(const auto pages, db::fetch_pages(pool, params.project_id));
  std::vector<Subsection> subsections;
  for (const auto& page : pages) {
    LUMORA_TRY(auto of_page, db::fetch_subsections(pool, page.id));
    std::move(of_page.begin(), of_page.end(), std::back_inserter(subsections));
  }
  LUMORA_TRY(const auto blocks, db::fetch_project_blocks(pool, params.project_id));

  json blocks_json = blocks_to_json(blocks);
  MediaIdSet ids;
  collect_media_refs(blocks_json, ids);
  {
    LUMORA_TRY(const auto images, load_library_images(pool, state.data_dir, ids));
    inline_media_refs(blocks_json, images);
  }  // the data URLs now live in the blocks only

  std::string body = "{\"format\":" + json_quote(params.format);
  body += ",\"version\":" + json_or_null(params.version);
  body += ",\"mastery_score\":";
  body += params.mastery_score ? std::to_string(*params.mastery_score) : "null";
  body += ",\"commit_on_complete\":";
  body += params.commit_on_complete ? (*params.commit_on_complete ? "true" : "false") : "null";
  body += ",\"project\":";
  append_json(body, project_to_json(*project));
  body += ",\"pages\":";
  append_json(body, pages_to_json(pages));
  body += ",\"subsections\":";
  append_json(body, subsections_to_json(subsections));
  body += ",\"blocks\":";
  append_json(body, blocks_json);
  body += '}';
  return CompileRequest{std::move(*project), std::move(body)};
}

}  // namespace lumora
