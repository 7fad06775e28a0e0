/*
 * Gives the compile-request JSON of a project and of lists of pages, subsections and blocks, each
 * list as an array in the vector's order.
 */
#include "build/course_json.h"

namespace lumora {

namespace {

template <class Record>
json array_of(const std::vector<Record>& records) {
  // Starting from json::array() makes an empty vector come out as [] rather than null.
  json array = json::array();
  for (const auto& record : records) array.push_back(compile_request_object(record));
  return array;
}

}  // namespace

json project_to_json(const Project& project) { return compile_request_object(project); }
json pages_to_json(const std::vector<Page>& pages) { return array_of(pages); }
json subsections_to_json(const std::vector<Subsection>& subsections) { return array_of(subsections); }
json blocks_to_json(const std::vector<Block>& blocks) { return array_of(blocks); }

}  // namespace lumora
