#pragma once
// Shared set-up of the build tests: a real state on a temporary folder whose compilation
// service is a FakeCompiler on 127.0.0.1, and a minimal stored project.

#include <gtest/gtest.h>

#include "support/course_rows.h"
#include "support/fake_compiler.h"
#include "support/test_env.h"

namespace lumora::testing {

class BuildTest : public ::testing::Test {
 protected:
  BuildTest() { app.state().compiler_url = service.url(); }

  // A project "p1" named `name` with one page "pg1".
  void add_project(const std::string& name = "Course") {
    rows.add(Project{.id = "p1", .name = name, .created_at = 100, .updated_at = 200});
    rows.add(Page{.id = "pg1", .project_id = "p1", .title = "Start"});
  }

  // A block "b{n}" on page pg1 with the given props text.
  void add_block(int n, const std::string& props) {
    rows.add(Block{.id = "b" + std::to_string(n), .page_id = "pg1", .component_key = "callout", .position = n,
                   .props = props});
  }

  std::vector<std::filesystem::path> output_files() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(app.state().output_dir)) files.push_back(entry.path());
    return files;
  }

  // The body the service received for a successful compile_project of p1.
  std::string compiled_body() {
    const json output = app.ok("compile_project", R"({"projectId":"p1"})");
    const auto requests = service.requests();
    EXPECT_EQ(requests.size(), 1u);
    if (requests.empty() || !output.contains("outputPath")) return {};
    EXPECT_EQ(read_test_file(output["outputPath"].get<std::string>()), requests.back().body);
    return requests.back().body;
  }

  TestApp app;
  FakeCompiler service;
  CourseRows rows{app.state()};
};

}  // namespace lumora::testing
