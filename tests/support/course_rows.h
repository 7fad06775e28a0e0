#pragma once
// Writes course rows and library items straight into a state's database (plain SQL on the
// pool), for tests and benchmarks that need a stored course without going through the
// store's commands. Throws std::runtime_error with the database's text on failure.

#include <string>

#include "app/app_state.h"
#include "build/compile_request.h"
#include "course/records.h"

namespace lumora {

// The compile request of the course stored in a test state.
inline Result<CompileRequest> assemble_compile_request(AppState& state, const CompileParams& params) {
  return assemble_compile_request(*state.db, state.data_dir, params);
}

}  // namespace lumora

namespace lumora::testing {

class CourseRows {
 public:
  explicit CourseRows(AppState& state) : state_(state) {}

  void add(const Project& project);
  void add(const Page& page);
  void add(const Subsection& subsection);
  void add(const Block& block);
  // A library item with its file "media/<id>" under the data folder (no file when
  // `bytes` is absent).
  void add_media(const std::string& id, const std::string& kind, const std::string& mime_type,
                 const std::optional<std::string>& bytes, const std::string& filename = "file.bin");

 private:
  template <class... Values>
  void insert(std::string_view sql, const Values&... values);

  AppState& state_;
};

}  // namespace lumora::testing
