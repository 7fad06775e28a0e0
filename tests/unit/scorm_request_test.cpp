/*
 * Tests read_scorm_request and the export_scorm command. The reader accepts an object or a
 * positional array. projectId and version are required strings, masteryScore is an optional u32,
 * and commitOnComplete is an optional boolean, with null counted as absent. The command tests
 * check the settings sent to the build service, the zip path written, and that a refused request
 * sends nothing.
 */
#include <gtest/gtest.h>

#include "build/scorm_request.h"
#include "unit/build_fixture.h"

namespace lumora::testing {
namespace {

// 4294967295, the largest u32, is accepted, while 4294967296 and -1 are refused as invalid values.
// 80.0 and 1e2 are refused as floating point even though both are whole numbers. The array form
// takes 2 to 4 elements.
TEST(ScormRequest, ReadsBothFormsAndRefusesWhatIsNotAnUnsigned32BitScore) {
  struct Case {
    std::string input;
    std::string expected;  // the fields as "id|version|score|commit", or the error
  };
  const std::vector<Case> cases = {
      {R"({"projectId":"p","version":"1.2","masteryScore":80,"commitOnComplete":true})", "p|1.2|80|true"},
      {R"({"projectId":"p","version":"2004","masteryScore":null,"commitOnComplete":null})", "p|2004|-|-"},
      {R"({"projectId":"p","version":"v","masteryScore":4294967295,"other":1})", "p|v|4294967295|-"},
      {R"(["p","v"])", "p|v|-|-"},
      {R"(["p","v",0,false])", "p|v|0|false"},
      {R"({"version":"v"})", "missing field `projectId`"},
      {R"({})", "missing field `projectId`"},
      {R"({"projectId":"p"})", "missing field `version`"},
      {R"({"projectId":"p","version":null})", "invalid type: null, expected a string"},
      {R"({"projectId":"p","version":"v","masteryScore":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"projectId":"p","version":"v","masteryScore":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"projectId":"p","version":"v","masteryScore":80.0})", "invalid type: floating point `80.0`, expected u32"},
      {R"({"projectId":"p","version":"v","masteryScore":1e2})", "invalid type: floating point `100.0`, expected u32"},
      {R"({"projectId":"p","version":"v","masteryScore":"80"})", "invalid type: string \"80\", expected u32"},
      {R"({"projectId":"p","version":"v","commitOnComplete":1})", "invalid type: integer `1`, expected a boolean"},
      {R"([])", "invalid length 0, expected struct ScormRequest with 4 elements"},
      {R"(["p"])", "invalid length 1, expected struct ScormRequest with 4 elements"},
      {R"(["p","v",1,true,5])", "invalid length 5, expected fewer elements in array"},
      {R"("p")", "invalid type: string \"p\", expected struct ScormRequest"},
  };
  // Each result is rendered as "id|version|score|commit", with "-" for an absent optional, so a
  // whole request compares as one string.
  for (const auto& c : cases) {
    const auto request = read_scorm_request(json::parse(c.input));
    std::string got;
    if (request) {
      got = request->project_id + "|" + request->version + "|" +
            (request->mastery_score ? std::to_string(*request->mastery_score) : "-") + "|" +
            (request->commit_on_complete ? (*request->commit_on_complete ? "true" : "false") : "-");
    } else {
      got = request.error();
    }
    EXPECT_EQ(got, c.expected) << c.input;
  }
}

TEST_F(BuildTest, ExportScormSendsItsSettingsAndWritesAZip) {
  add_project("My Course: Intro");
  const json output = app.ok(
      "export_scorm", R"({"req":{"projectId":"p1","version":"1.2","masteryScore":80,"commitOnComplete":false}})");
  // The body sent to the service uses snake_case keys and starts with the format and the request's
  // settings before the project.
  const std::string body = service.requests().at(0).body;
  EXPECT_TRUE(body.starts_with(
      R"({"format":"scorm","version":"1.2","mastery_score":80,"commit_on_complete":false,"project":{)"))
      << body;
  const std::filesystem::path path = output["outputPath"].get<std::string>();
  EXPECT_EQ(path.parent_path(), app.state().output_dir);
  // The filename comes from the project name: the space and the colon in "My Course: Intro" each
  // become '-'. Only the prefix is checked, because a further part follows it.
  EXPECT_TRUE(path.filename().string().starts_with("My-Course--Intro-")) << path;
  EXPECT_EQ(path.extension(), ".zip");
}

TEST_F(BuildTest, ARefusedScormRequestFetchesAndSendsNothing) {
  EXPECT_EQ(app.error("export_scorm", R"({"req":{"projectId":"p1","version":"1.2","masteryScore":-5}})"),
            "invalid args `req` for command `export_scorm`: invalid value: integer `-5`, expected u32");
  // The argument is refused while it is being read, so the service records no request at all.
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace lumora::testing
