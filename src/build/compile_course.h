#pragma once
// One build through the compilation service: assemble the course's request, post it,
// and write the package into the exports folder as "{slug}-{UTC stamp}.{h5p|zip}".
//
// Failures, besides those of the request assembly (build/compile_request.h):
//   "Could not reach the compilation service: {client error}"   no response arrived
//   "Compilation failed ({status}): {whole body}"              status outside 200..299
//   the HTTP client's error text                               the package did not arrive whole
//   the OS error's text                                        the folder or file cannot be written
// The package is written to its file as it arrives, so memory does not grow with its size.
// A failure leaves no file behind and an earlier package of the same name untouched. The
// written file is not added to written_files.

#include <filesystem>
#include <string_view>

#include "build/compile_request.h"
#include "db/pool.h"
#include "util/http_client.h"
#include "util/result.h"

namespace lumora {

// What a build works with besides its parameters; each must outlive the call.
struct CompileResources {
  db::Pool& pool;
  const std::filesystem::path& data_dir;    // holds the library's files
  const std::filesystem::path& output_dir;  // the exports folder
  const HttpClient& http;
  std::string_view compiler_url;
};

Result<std::filesystem::path> compile_course(const CompileResources& resources, const CompileParams& params);

}  // namespace lumora
