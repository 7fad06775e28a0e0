/*
 * Instantiates the generic list reader for the three lists a project import carries: pages,
 * subsections and blocks.
 */
#include "course/record_list_reader.h"

namespace lumora {

Result<std::vector<Page>> read_page_list(std::string_view array) { return read_record_list<Page>(array); }

Result<std::vector<Subsection>> read_subsection_list(std::string_view array) {
  return read_record_list<Subsection>(array);
}

Result<std::vector<Block>> read_block_list(std::string_view array) { return read_record_list<Block>(array); }

}  // namespace lumora
