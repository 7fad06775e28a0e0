/*
 * Runs course builds for three commands. compile_project and export_scorm fill CompileParams with
 * the target format and pass them to compile_course, together with the database, directories, HTTP
 * client and compiler URL from the app state; they answer the output path as JSON. compile_payload
 * forwards any JSON payload to the service and answers with its raw bytes.
 */
#include "commands/compilation.h"

#include "build/compile_course.h"
#include "build/payload_compile.h"
#include "build/scorm_request.h"
#include "util/json_writer.h"
#include "util/path_text.h"

namespace lumora::commands {

namespace {

// CompileOutput: {"outputPath": …}
Result<Reply> compile_output(AppState& state, const CompileParams& params) {
  // The pool and the HTTP client are dereferenced here, so the app state must hold both.
  const CompileResources resources{.pool = *state.db,
                                   .data_dir = state.data_dir,
                                   .output_dir = state.output_dir,
                                   .http = *state.http,
                                   .compiler_url = state.compiler_url};
  LUMORA_TRY(const auto path, compile_course(resources, params));
  std::string out;
  JsonObjectWriter(out).text("outputPath", path_text(path));
  return Reply::from_json_text(std::move(out));
}

}  // namespace

Result<Reply> compile_project(CommandContext& call) {
  LUMORA_TRY(auto project_id, call.args.text("projectId"));
  // Only the project id is given; the three trailing SCORM-only fields stay empty.
  return compile_output(call.state, CompileParams{"h5p", std::move(project_id), {}, {}, {}});
}

Result<Reply> export_scorm(CommandContext& call) {
  LUMORA_TRY(auto req, call.args.record("req", &read_scorm_request));
  return compile_output(call.state, CompileParams{"scorm", std::move(req.project_id), std::move(req.version),
                                                  req.mastery_score, req.commit_on_complete});
}

Result<Reply> compile_payload(CommandContext& call) {
  LUMORA_TRY(const auto payload, call.args.any("payload"));
  LUMORA_TRY(auto bytes, compile_payload_bytes(*call.state.http, call.state.compiler_url, payload));
  return Reply::from_bytes(std::move(bytes));
}

}  // namespace lumora::commands
