#include "build/compile_course.h"

#include <fmt/format.h>

#include "build/compiler_client.h"
#include "build/http_status.h"
#include "build/package_file.h"

namespace lumora {

Result<std::filesystem::path> compile_course(AppState& state, const CompileParams& params) {
  LUMORA_TRY(auto request, assemble_compile_request(state, params));
  LUMORA_TRY(auto response, post_to_compiler(*state.http, state.compiler_url, request.body));
  request.body = {};
  if (!response.succeeded()) {
    return fail(fmt::format("Compilation failed ({}): {}", http_status_text(response.status), response.body_text()));
  }
  if (response.body_error) return fail(*response.body_error);
  const auto name = package_file_name(request.project.name, params.format, std::chrono::system_clock::now());
  return write_package(state.output_dir, name, response.body);
}

}  // namespace lumora
