#pragma once
// A whole project as one import carries it: the project with its pages, subsections and
// blocks, each list in the order given (db/project_import.h writes it).

#include <vector>

#include "course/records.h"

namespace lumora {

struct ProjectImport {
  Project project;
  std::vector<Page> pages;
  std::vector<Subsection> subsections;
  std::vector<Block> blocks;
};

}  // namespace lumora
