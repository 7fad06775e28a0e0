#pragma once
// The body posted to the compilation service for one project: the course read from the
// database, with the library images that blocks refer to inlined as data URLs.
//
// The body is one compact JSON object with the members format, version, mastery_score,
// commit_on_complete, project, pages, subsections, blocks in that order; every object below
// the top level has its keys in ascending order. Only the blocks are scanned for media
// references; references elsewhere reach the service unchanged.
//
// Runs the course queries one after another on the pool; reads image files with blocking
// reads on the calling thread. Nothing is cached and nothing in the database changes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "course/records.h"
#include "db/pool.h"
#include "util/result.h"

namespace lumora {

struct CompileParams {
  std::string format;  // "h5p" or "scorm"
  std::string project_id;
  std::optional<std::string> version;
  std::optional<std::uint32_t> mastery_score;
  std::optional<bool> commit_on_complete;
};

struct CompileRequest {
  Project project;  // as fetched: the package is named after it
  std::string body;
};

// Fails with "Project not found", a query's error text, or a library image's error text
// (build/library_images.h). The library's files are read from under `data_dir`.
Result<CompileRequest> assemble_compile_request(db::Pool& pool, const std::filesystem::path& data_dir,
                                                const CompileParams& params);

}  // namespace lumora
