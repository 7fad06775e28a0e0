#include "build/compile_request.h"

#include "build/course_json.h"
#include "build/library_images.h"
#include "build/media_refs.h"
#include "db/course_queries.h"
#include "util/json_writer.h"

namespace lumora {

namespace {

// At least the length of the blocks' text once their images are inlined, so the body can
// be allocated once: the images make up nearly all of a large body, and growing it step
// by step would hold two copies of them at the moment of each reallocation.
std::size_t blocks_text_bound(const json& blocks, const MediaMap& images) {
  std::size_t size = json_text_size(blocks);
  for (const auto& [id, count] : count_media_refs(blocks)) {
    if (const auto found = images.find(id); found != images.end())
      size += count * json_text_size(json(found->second));
  }
  return size;
}

}  // namespace

Result<CompileRequest> assemble_compile_request(db::Pool& pool, const std::filesystem::path& data_dir,
                                                const CompileParams& params) {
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
  LUMORA_TRY(const auto images, load_library_images(pool, data_dir, ids));

  std::string body;
  {
    JsonObjectWriter request(body);
    request.text("format", params.format)
        .optional_text("version", params.version)
        .optional_integer("mastery_score", params.mastery_score)
        .optional_boolean("commit_on_complete", params.commit_on_complete);
    append_json(request.field("project"), project_to_json(*project));
    append_json(request.field("pages"), pages_to_json(pages));
    append_json(request.field("subsections"), subsections_to_json(subsections));
    body.reserve(body.size() + blocks_text_bound(blocks_json, images) + 16);
    // Block by block, so that each image's data URL is copied into the body only, never
    // into a second whole tree of the course.
    std::string& blocks_text = request.field("blocks");
    blocks_text += '[';
    for (std::size_t i = 0; i < blocks_json.size(); ++i) {
      if (i != 0) blocks_text += ',';
      json& block = blocks_json[i];
      inline_media_refs(block, images);
      append_json(blocks_text, block);
      block = nullptr;
    }
    blocks_text += ']';
  }
  return CompileRequest{std::move(*project), std::move(body)};
}

}  // namespace lumora
