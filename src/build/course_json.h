#pragma once
// The course records as the compilation service receives them: JSON objects whose members
// come out in ascending key order, JSON-text fields embedded as values (or as strings when
// they hold no JSON), and `ref` left out when absent.

#include <vector>

#include "course/records.h"
#include "util/json.h"

namespace lumora {

json project_to_json(const Project& project);
json pages_to_json(const std::vector<Page>& pages);
json subsections_to_json(const std::vector<Subsection>& subsections);
json blocks_to_json(const std::vector<Block>& blocks);

}  // namespace lumora
