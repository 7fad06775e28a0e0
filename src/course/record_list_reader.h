#pragma once
// Reads the record lists of a project import (pages, subsections, blocks) straight from the
// JSON text of their array, without building a JSON tree.
//
// The common shape, an array of objects whose fields hold values of the expected kinds, is
// read in one pass: texts are copied or unescaped, and a JSON-text field already in compact
// canonical form is copied as it is. Anything else (the array form, escaped or repeated
// keys, a missing or mistyped field, numbers that are not plain 64-bit integers, ...) is
// read again element by element through parse_json and the record's JSON reader, so every
// record and every error text is exactly what that reader gives.

#include <string_view>
#include <vector>

#include "course/records.h"
#include "util/result.h"

namespace lumora {

// REQUIRES: `array` is one well-formed JSON array, as every value of a scanned call body is.
// The records in array order, or the reader error of the first element refused.
Result<std::vector<Page>> read_page_list(std::string_view array);
Result<std::vector<Subsection>> read_subsection_list(std::string_view array);
Result<std::vector<Block>> read_block_list(std::string_view array);

}  // namespace lumora
