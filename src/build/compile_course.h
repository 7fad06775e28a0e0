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

#include "app/app_state.h"
#include "build/compile_request.h"
#include "util/result.h"

namespace lumora {

Result<std::filesystem::path> compile_course(AppState& state, const CompileParams& params);

}  // namespace lumora
