/*
 * Runs one build end to end: it assembles the request, streams the service's answer into a
 * PackageFile named from the project and format, and finishes the package only when the status and
 * both sides of the transfer succeeded.
 */
#include "build/compile_course.h"

#include <fmt/format.h>

#include "build/compiler_client.h"
#include "build/http_status.h"
#include "build/package_file.h"

namespace lumora {

Result<std::filesystem::path> compile_course(const CompileResources& resources, const CompileParams& params) {
  LUMORA_TRY(auto request, assemble_compile_request(resources.pool, resources.data_dir, params));
  PackageFile package(resources.output_dir, request.project.name, params.format);
  LUMORA_TRY(auto response, post_to_compiler(resources.http, resources.compiler_url, request.body, package));
  // The posted body is no longer needed, so it is cleared before the package is finished.
  request.body = {};
  if (!response.succeeded()) {
    return fail(fmt::format("Compilation failed ({}): {}", http_status_text(response.status), response.body_text()));
  }
  if (response.sink_error) return fail(std::move(*response.sink_error));
  if (response.body_error) return fail(std::move(*response.body_error));
  return package.finish();
}

}  // namespace lumora
