// Start-up through the real lumora-invoke driver, which starts logging and the state
// exactly as the application does.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>

#include "support/subprocess.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// One temporary root per test holds the home, data and config folders, so the child process never
// sees a real user's folders.
struct Folders {
  testing::TempDir dir;
  // XDG folders under the temporary root, and logging turned off, so that stderr holds only the
  // texts the tests compare exactly.
  std::map<std::string, std::string> env() const {
    return {{"HOME", (dir.path() / "home").string()},
            {"XDG_DATA_HOME", (dir.path() / "data").string()},
            {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
            {"SPDLOG_LEVEL", "off"}};
  }
  // Where the application's data folder lands under XDG_DATA_HOME.
  fs::path data_dir() const { return dir.path() / "data" / "com.brindlecove.lumorastudio"; }
};

// Runs the driver once with `input` on stdin; entries in `extra` replace the default variables of
// the same name.
testing::ProcessResult invoke(const Folders& folders, const std::string& input,
                              std::map<std::string, std::string> extra = {}) {
  auto env = folders.env();
  for (auto& [k, v] : extra) env[k] = v;
  return testing::run_process({LUMORA_INVOKE_PATH}, input, env);
}

// A user-dirs file naming $HOME/Docs as the documents folder sends exports to Docs/Lumora
// Studio/Exports. The folder is created, and get_system_info reports it as output_dir.
TEST(Startup, FirstStartCreatesTheFoldersAndTheDatabase) {
  Folders folders;
  fs::create_directories(folders.dir.path() / "config");
  std::ofstream(folders.dir.path() / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  const auto result = invoke(folders, "{\"cmd\":\"get_system_info\",\"args\":{}}\n");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::is_regular_file(folders.data_dir() / "metadata.db"));
  EXPECT_TRUE(fs::is_directory(folders.data_dir() / "projects"));
  const fs::path exports = folders.dir.path() / "home" / "Docs" / "Lumora Studio" / "Exports";
  EXPECT_TRUE(fs::is_directory(exports));
  EXPECT_NE(result.out.find("\"output_dir\":\"" + exports.string() + "\""), std::string::npos) << result.out;
}

// With no user-dirs file and no input at all, the exports fall back to an output folder inside the
// data folder.
TEST(Startup, WithoutDocumentsTheExportsGoUnderTheDataFolder) {
  Folders folders;
  const auto result = invoke(folders, "");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::is_directory(folders.data_dir() / "output"));
}

// A file where the data folder or its parent belongs aborts start-up. stderr then holds one line
// ending in the failing call's OS error, stdout stays empty, and no projects folder is made.
TEST(Startup, DataFolderThatIsAFileIsFatalWithTheErrorOfTheFailingCall) {
  struct Case {
    std::string label;
    std::function<fs::path(const Folders&)> file;  // the file in the way
    std::string error;
  };
  const Case cases[] = {
      // mkdir of the data folder itself fails.
      {"data folder", [](const Folders& f) { return f.data_dir(); }, "File exists (os error 17)"},
      // mkdir of the data folder fails below a parent that is a file.
      {"its parent", [](const Folders& f) { return f.data_dir().parent_path(); }, "Not a directory (os error 20)"},
  };
  for (const auto& c : cases) {
    Folders folders;
    const fs::path file = c.file(folders);
    // Parent folders first, then the plain file in the way.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "not a folder";
    const auto result = invoke(folders, "{\"cmd\":\"list_projects\",\"args\":{}}\n");
    // A process ended by a signal has no exit code; SIGABRT shows that it aborted.
    EXPECT_EQ(result.signal, SIGABRT) << c.label;
    EXPECT_EQ(result.err, "Failed to initialise application state: " + c.error + "\n") << c.label;
    EXPECT_TRUE(result.out.empty()) << c.label;
    EXPECT_FALSE(fs::exists(folders.data_dir() / "projects")) << c.label;
  }
}

// Four kilobytes of filler in metadata.db is not a database, and the database layer's error and
// code come through in the abort message.
TEST(Startup, MetadataThatIsNotADatabaseIsFatal) {
  Folders folders;
  fs::create_directories(folders.data_dir());
  std::ofstream(folders.data_dir() / "metadata.db") << std::string(4096, 'x');
  const auto result = invoke(folders, "");
  EXPECT_EQ(result.signal, SIGABRT);
  EXPECT_EQ(result.err,
            "Failed to initialise application state: error returned from database: (code: 26) file is not a "
            "database\n");
}

// With both XDG_DATA_HOME and HOME relative, no base for the data folder remains, and resolution
// fails with `unknown path`.
TEST(Startup, UnresolvableDataFolderIsFatal) {
  Folders folders;
  const auto result = invoke(folders, "", {{"XDG_DATA_HOME", "relative"}, {"HOME", "relative-too"}});
  EXPECT_EQ(result.signal, SIGABRT);
  EXPECT_EQ(result.err, "Failed to initialise application state: Failed to resolve app data dir: unknown path\n");
}

// One directive with an unknown level is reported on stderr and skipped, and the process still
// exits 0.
TEST(Startup, BadLogDirectiveGivesANoticeAndTheRestApplies) {
  Folders folders;
  const auto result = invoke(folders, "", {{"SPDLOG_LEVEL", "db=loud,shell=debug"}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "ignoring `db=loud`: invalid level `loud`\n");
}

// The driver answers each call on one stdout line, in order: an unknown command, a parallel batch,
// a call missing a required key, and a call sent with a raw bytes payload.
TEST(Startup, DriverKeepsAnswerTextsAndHandlesParallelCalls) {
  Folders folders;
  const auto result = invoke(folders,
                             "{\"cmd\":\"nope\",\"args\":{}}\n"
                             "{\"parallel\":[{\"cmd\":\"get_system_info\",\"args\":{}},"
                             "{\"cmd\":\"open_project\",\"args\":{}}]}\n"
                             "{\"cmd\":\"open_project\",\"raw\":\"AAE=\"}\n");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> lines;
  std::stringstream in(result.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Three input lines give four answers, because the parallel batch answers each of its two calls
  // on its own line, in the order listed.
  ASSERT_EQ(lines.size(), 4u) << result.out;
  EXPECT_EQ(lines[0], "{\"err\":\"Command nope not found\"}");
  EXPECT_TRUE(lines[1].starts_with("{\"ok\":{\"platform\":\"linux\",\"os_version\":")) << lines[1];
  EXPECT_EQ(lines[2],
            "{\"err\":\"invalid args `projectId` for command `open_project`: command open_project missing required "
            "key projectId\"}");
  EXPECT_NE(lines[3].find("used a bytes payload"), std::string::npos);
}

}  // namespace
}  // namespace lumora
