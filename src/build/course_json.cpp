#include "build/course_json.h"

#include "course/json_text.h"

namespace lumora {

namespace {

json optional_text(const std::optional<std::string>& text) { return text ? json(*text) : json(); }

void put_ref(json& object, const std::optional<std::string>& ref) {
  if (ref) object["ref"] = *ref;
}

json page_to_json(const Page& page) {
  json object = {{"coverImage", optional_text(page.cover_image)},
                 {"id", page.id},
                 {"position", page.position},
                 {"projectId", page.project_id},
                 {"settings", json_text_to_json(page.settings)},
                 {"title", page.title}};
  put_ref(object, page.ref);
  return object;
}

json subsection_to_json(const Subsection& subsection) {
  json object = {{"id", subsection.id},
                 {"pageId", subsection.page_id},
                 {"position", subsection.position},
                 {"settings", json_text_to_json(subsection.settings)},
                 {"title", subsection.title}};
  put_ref(object, subsection.ref);
  return object;
}

json block_to_json(const Block& block) {
  json object = {{"animation", json_text_to_json(block.animation)},
                 {"componentKey", block.component_key},
                 {"id", block.id},
                 {"pageId", block.page_id},
                 {"parentId", optional_text(block.parent_id)},
                 {"position", block.position},
                 {"progression", json_text_to_json(block.progression)},
                 {"props", json_text_to_json(block.props)},
                 {"slot", optional_text(block.slot)},
                 {"subsectionId", optional_text(block.subsection_id)},
                 {"xapiOverride", optional_text(block.xapi_override)}};
  put_ref(object, block.ref);
  return object;
}

template <class Record>
json array_of(const std::vector<Record>& records, json (*to_json)(const Record&)) {
  json array = json::array();
  for (const auto& record : records) array.push_back(to_json(record));
  return array;
}

}  // namespace

json project_to_json(const Project& project) {
  return {{"createdAt", project.created_at},
          {"h5pSettings", json_text_to_json(project.h5p_settings)},
          {"id", project.id},
          {"metadata", json_text_to_json(project.metadata)},
          {"name", project.name},
          {"updatedAt", project.updated_at}};
}

json pages_to_json(const std::vector<Page>& pages) { return array_of(pages, &page_to_json); }

json subsections_to_json(const std::vector<Subsection>& subsections) {
  return array_of(subsections, &subsection_to_json);
}

json blocks_to_json(const std::vector<Block>& blocks) { return array_of(blocks, &block_to_json); }

}  // namespace lumora
