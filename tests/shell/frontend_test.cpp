// The authoring front end end to end, in the real window under Xvfb: the driving script
// works the page's own controls, native file dialogs are answered in the window, builds go
// to a fake compilation service; each step is checked in the page's report and in the
// database the program wrote. Screenshots of the main screens are left in the build folder.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <fstream>
#include <sstream>

#include "shell/stored_rows.h"
#include "shell/driver_report.h"
#include "shell/xvfb.h"
#include "support/fake_compiler.h"
#include "support/test_env.h"
#include "util/json.h"

namespace lumora::testing {
namespace {

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A screenshot shows the window's content, not an empty or single-coloured surface.
std::size_t distinct_colours(const std::filesystem::path& png) {
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(png.c_str(), &error);
  if (image == nullptr) {
    ADD_FAILURE() << png << ": " << (error != nullptr ? error->message : "unreadable");
    if (error != nullptr) g_error_free(error);
    return 0;
  }
  std::set<std::uint32_t> colours;
  const int channels = gdk_pixbuf_get_n_channels(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  const guchar* pixels = gdk_pixbuf_get_pixels(image);
  for (int y = 0; y < gdk_pixbuf_get_height(image); y += 3) {
    for (int x = 0; x < gdk_pixbuf_get_width(image); x += 3) {
      const guchar* p = pixels + y * stride + x * channels;
      colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
    }
  }
  g_object_unref(image);
  return colours.size();
}

// A picture as an author might import: 96 x 64 pixels, a green disc on white.
void write_picture(const std::filesystem::path& file) {
  GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 96, 64);
  const int stride = gdk_pixbuf_get_rowstride(image);
  guchar* pixels = gdk_pixbuf_get_pixels(image);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) {
      const bool inside = (x - 48) * (x - 48) + (y - 32) * (y - 32) < 26 * 26;
      guchar* p = pixels + y * stride + x * 3;
      p[0] = inside ? 40 : 255;
      p[1] = inside ? 160 : 255;
      p[2] = inside ? 70 : 255;
    }
  }
  ASSERT_TRUE(gdk_pixbuf_save(image, file.c_str(), "png", nullptr, nullptr));
  g_object_unref(image);
}

TEST(FrontEnd, AnAuthorBuildsACourseInTheWindow) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  const std::filesystem::path output = LUMORA_FRONTEND_OUTPUT_DIR;
  std::filesystem::remove_all(output / "course");
  std::filesystem::create_directories(output / "course");
  const auto folder = output / "course";
  write_picture(folder / "dot.png");
  // The author's Pictures folder, where the picture chooser must open.
  const auto pictures = home.path() / "My pictures";
  std::filesystem::create_directories(pictures);
  std::filesystem::create_directories(home.path() / "config");
  std::ofstream(home.path() / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/My pictures\"\n";
  ASSERT_TRUE(std::filesystem::exists(LUMORA_AXE_SCRIPT)) << "axe-core is missing: run scripts/install-deps.sh";

  FakeCompiler compiler(FakeCompiler::Limits{.max_connections = 8, .lifetime = std::chrono::seconds(170)});
  compiler.queue(FakeAnswer::package("PK h5p package"));
  compiler.queue(FakeAnswer::package("PK scorm package"));
  compiler.queue(FakeAnswer::package("PK scorm copy"));
  compiler.queue(FakeAnswer::error(500, "Internal Server Error", "the service broke"));

  const ProbeRun run = run_program({LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js", LUMORA_AXE_SCRIPT,
                                    LUMORA_SHELL_TEST_DIR "/drive_frontend.js"},
                                   home.path(),
                                   {{"DISPLAY", x.display()}, {"LUMORA_COMPILER_URL", compiler.url()},
                                    {"LUMORA_PROBE_OUTPUT", folder.string()}},
                                   false, std::chrono::seconds(160));
  ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
  json report;
  ASSERT_TRUE(read_driver_report(run, report));
  EXPECT_EQ(report["steps"].size(), 10u) << report.dump(2);
  const auto chooser = std::ranges::find_if(run.lines, [](const std::string& l) { return l.starts_with("chooser opened in: "); });
  ASSERT_NE(chooser, run.lines.end());
  EXPECT_EQ(*chooser, "chooser opened in: " + pictures.string());

  // What the page showed. Author text stays text: the tags in the name are not markup.
  EXPECT_EQ(report["systemShown"], "linux");
  EXPECT_EQ(report["projectTitle"], "Onboarding <b>course</b>");
  EXPECT_EQ(report["pages"], json::array({"Welcome", "Extra"}));
  EXPECT_EQ(report["cardNames"], json::array({"Accordion", "Tabs", "Callout", "Question", "Rating", "Progress bar", "Reveal",
                                              "Timeline", "Flip cards", "Image", "Divider"}));
  EXPECT_EQ(report["calloutKind"], "Warning");
  const json& previews = report["previews"];
  EXPECT_NE(previews["Question"].get<std::string>().find("Which colour marks exits?"), std::string::npos) << previews;
  EXPECT_NE(previews["Accordion"].get<std::string>().find("Next steps"), std::string::npos) << previews;
  EXPECT_EQ(previews["Rating"], "★★★★☆");
  EXPECT_EQ(report["imageShown"], true);
  EXPECT_EQ(report["outlineBlocks"][3], "? Question: Which colour marks exits?");

  // Switching blocks saved the edit at once; the drag moved the divider, undo and redo followed.
  EXPECT_EQ(report["calloutAfterSwitch"], json({{"body", "Mind the gap now"}, {"type", "warning"}}));
  EXPECT_EQ(report["dragged"], "Extra");
  EXPECT_EQ(report["undone"], "Welcome");
  EXPECT_EQ(report["redone"], "Extra");
  EXPECT_EQ(report["orderAfterDrag"][0], "Question");
  EXPECT_EQ(report["orderAfterKeys"], json::array({"lm-accordion", "lm-question"}));
  EXPECT_EQ(report["slotChosen"], "Section 2: Next steps");
  EXPECT_EQ(report["inside"], json({{"key", "lm-callout"}, {"slot", "section-2"}, {"shownIn", "Section 2: Next steps"}}));
  EXPECT_EQ(report["insideAfterReorder"], "section-1");

  // The build warned of the script's syntax error, named once, and the failed build showed only itself.
  EXPECT_EQ(report["warning"], "1 block of the course has problems. The package may not work as expected for learners.");
  ASSERT_EQ(report["warningItems"].size(), 1u) << report["warningItems"];
  const std::string item = report["warningItems"][0];
  EXPECT_TRUE(item.starts_with("Callout “Mind the gap now” — Tracking script: Syntax error: ")) << item;
  EXPECT_EQ(item.find("SyntaxError"), std::string::npos) << item;
  EXPECT_EQ(report["scormVersion"], "2004");
  EXPECT_TRUE(report["failedBuild"].get<std::string>().starts_with("The build failed: ")) << report["failedBuild"];
  EXPECT_EQ(report["staleOutputShown"], false);
  EXPECT_EQ(report["findingFocus"], "ℹ Callout / emit(");

  EXPECT_TRUE(report["archiveSaved"].get<std::string>().find("course.tessel5p") != std::string::npos);
  EXPECT_EQ(report["reopenedTitle"], "Onboarding <b>course</b>");
  EXPECT_EQ(report["reopenedCards"], 10);
  EXPECT_EQ(report["unreachable"], json::array()) << report["unreachable"].dump(2);
  for (const char* screen : {"start", "picker", "workspace", "inspector", "build-warning", "build"}) {
    EXPECT_EQ(report["audits"][screen], json::array()) << screen << ": " << report["audits"][screen].dump(2);
  }
  EXPECT_EQ(report["errorsShown"], json::array()) << report.dump(2);
  EXPECT_EQ(report["faults"], json::array()) << report.dump(2);

  // What the program stored: every block's props came from the forms.
  const auto db = home.path() / "data/com.brindlecove.lumorastudio/metadata.db";
  const auto projects = rows(db, "SELECT id, name FROM projects");
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0][1], "Onboarding <b>course</b>");
  const auto media = rows(db, "SELECT id, filename, kind FROM media");
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0][1], "dot.png");
  EXPECT_EQ(rows(db, "SELECT media_id FROM project_media"), (std::vector<std::vector<std::string>>{{media[0][0]}}));
  std::map<std::string, json> props;
  for (const auto& row : rows(db, "SELECT component_key, props, IFNULL(xapi_override, ''), p.title FROM blocks b JOIN pages p ON p.id = b.page_id "
                              "WHERE b.parent_id IS NULL")) {
    props[row[0]] = json::parse(row[1]);
    if (row[0] == "lm-callout") {
      EXPECT_EQ(row[2], "emit(");
    }
    EXPECT_EQ(row[3], row[0] == "lm-divider" ? "Extra" : "Welcome") << row[0];
  }
  EXPECT_EQ(props.size(), 11u);
  EXPECT_EQ(rows(db, "SELECT b.component_key, b.slot, c.component_key FROM blocks b JOIN blocks c ON c.id = b.parent_id"),
            (std::vector<std::vector<std::string>>{{"lm-callout", "section-1", "lm-accordion"}}));
  EXPECT_EQ(props["lm-accordion"], json::parse(R"({"items":[{"title":"Next steps","body":"Then this"},{"title":"Getting started","body":"Read this first"}]})"));
  EXPECT_EQ(props["lm-tabs"], json::parse(R"({"tabs":[{"label":"Overview","content":"All about it"}]})"));
  EXPECT_EQ(props["lm-question"], json::parse(R"({"question":"Which colour marks exits?","options":["Red","Green"],"correctIndex":1})"));
  EXPECT_EQ(props["lm-rating"], json::parse(R"({"score":4,"maxScore":5})"));
  EXPECT_EQ(props["lm-progress"], json::parse(R"({"value":30,"max":100})"));
  EXPECT_EQ(props["lm-reveal"], json::parse(R"({"prompt":"Show answer","content":"Green"})"));
  EXPECT_EQ(props["lm-timeline"], json::parse(R"({"items":[{"date":"2026","title":"Launch","body":""}]})"));
  EXPECT_EQ(props["lm-cards"], json::parse(R"({"cards":[{"front":"Exit","back":"Green sign"}]})"));
  EXPECT_EQ(props["lm-image-block"], json({{"layout", "left"}, {"title", ""}, {"body", "The sign"}, {"alt", "A green dot"},
                                           {"image", "media://" + media[0][0]}}));
  EXPECT_EQ(props["lm-divider"], json::parse(R"({"label":"End"})"));

  // The archive the front end composed: header lines, then the records.
  const std::string archive = file_text(folder / "course.tessel5p");
  EXPECT_TRUE(archive.starts_with("----- Lumora Studio project -----\nformat: lumora-project/1\n")) << archive.substr(0, 200);
  EXPECT_NE(archive.find("\nsum: fnv1a32:"), std::string::npos);
  EXPECT_NE(archive.find("\n\n{\"project\":{\"id\":\"" + projects[0][0] + "\""), std::string::npos);
  EXPECT_NE(archive.find("\"mediaIds\":[\"" + media[0][0] + "\"]"), std::string::npos);

  // The builds reached the service with the author's options, and their packages were written.
  const auto requests = compiler.requests();
  ASSERT_EQ(requests.size(), 4u);
  const json h5p = json::parse(requests[0].body);
  const json scorm = json::parse(requests[1].body);
  EXPECT_EQ(requests[0].path, "/v1/compile");
  EXPECT_EQ(h5p["format"], "h5p");
  EXPECT_EQ(h5p["blocks"].size(), 12u);
  EXPECT_EQ(scorm["format"], "scorm");
  EXPECT_EQ(scorm["version"], "2004");
  EXPECT_EQ(scorm["mastery_score"], 80);
  EXPECT_EQ(scorm["commit_on_complete"], true);
  EXPECT_EQ(file_text(report["h5pOutput"].get<std::string>()), "PK h5p package");
  EXPECT_EQ(file_text(report["scormOutput"].get<std::string>()), "PK scorm package");
  // The copy was built as SCORM again and saved where the dialog was answered.
  EXPECT_EQ(json::parse(requests[2].body)["format"], "scorm");
  EXPECT_EQ(report["formatOfCopy"], "scorm");
  EXPECT_EQ(report["copySaved"], (folder / "copy.zip").string());
  EXPECT_EQ(file_text(folder / "copy.zip"), "PK scorm copy");

  for (const char* screen : {"start.png", "workspace.png", "inspector-accordion.png", "inspector-question.png",
                             "inspector-image.png", "picker.png", "build-warning.png", "build.png", "small-workspace.png"}) {
    EXPECT_GT(distinct_colours(folder / screen), 20u) << screen;
  }
}

// Every stored page, subsection and block, each row's columns as text, in id order.
std::vector<std::vector<std::string>> course_rows(const std::filesystem::path& db) {
  auto all = rows(db, "SELECT 'page', * FROM pages ORDER BY id");
  for (const char* sql : {"SELECT 'subsection', * FROM subsections ORDER BY id", "SELECT 'block', * FROM blocks ORDER BY id"}) {
    for (auto& row : rows(db, sql)) all.push_back(std::move(row));
  }
  return all;
}

TEST(FrontEnd, UndoAndRedoRestoreTheExactStoredRecords) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  const auto folder = home.path() / "copies";
  std::filesystem::create_directories(folder);
  const auto db = home.path() / "data/com.brindlecove.lumorastudio/metadata.db";
  const ProbeRun run = run_program({LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js",
                                    LUMORA_SHELL_TEST_DIR "/drive_history.js"},
                                   home.path(),
                                   {{"DISPLAY", x.display()}, {"LUMORA_PROBE_OUTPUT", folder.string()},
                                    {"LUMORA_PROBE_DB", db.string()}},
                                   false, std::chrono::seconds(150));
  ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
  json report;
  ASSERT_TRUE(read_driver_report(run, report));
  EXPECT_EQ(report["errorsShown"], json::array());
  EXPECT_EQ(report["finalNames"], json::array({"Callout", "Question", "Rating"}));

  for (const char* step : {"edit", "move", "add", "delete"}) {
    SCOPED_TRACE(step);
    const auto state = [&](const char* when) { return course_rows(folder / fmt::format("{}-{}.db", step, when)); };
    const auto before = state("before");
    const auto after = state("after");
    ASSERT_FALSE(before.empty());
    EXPECT_NE(before, after);
    EXPECT_EQ(state("undone"), before);
    EXPECT_EQ(state("redone"), after);
  }
  // The delete took the accordion and the block inside it; the undo brought both back.
  const auto count_blocks = [&](const char* name) { return rows(folder / name, "SELECT COUNT(*) FROM blocks")[0][0]; };
  EXPECT_EQ(count_blocks("delete-before.db"), "5");
  EXPECT_EQ(count_blocks("delete-after.db"), "3");
  // No scratch project of the undo is left behind.
  EXPECT_EQ(rows(db, "SELECT name FROM projects"), (std::vector<std::vector<std::string>>{{"History"}}));
}

TEST(FrontEnd, TheCourseCheckSaysWhatIsWrongInPlainWords) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  const std::filesystem::path output = LUMORA_FRONTEND_OUTPUT_DIR;
  const auto folder = output / "check";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const ProbeRun run = run_program({LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js", LUMORA_AXE_SCRIPT,
                                    LUMORA_SHELL_TEST_DIR "/drive_check.js"},
                                   home.path(), {{"DISPLAY", x.display()}, {"LUMORA_PROBE_OUTPUT", folder.string()}}, false,
                                   std::chrono::seconds(120));
  ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
  json report;
  ASSERT_TRUE(read_driver_report(run, report));

  // At the window's minimum size, with the findings shown.
  for (const char* screen : {"check", "findings"}) {
    EXPECT_EQ(report["audits"][screen], json::array()) << screen << ": " << report["audits"][screen].dump(2);
  }
  EXPECT_EQ(report["tabAfterLast"], "About");
  EXPECT_EQ(report["shiftTabFromFirst"], "Open archive…");
  EXPECT_EQ(report["focusAfterAdd"], "Tab 2 Tab name *");
  EXPECT_EQ(report["deleteFocus"], "Cancel");
  EXPECT_EQ(report["deleteBlockFocus"], "Cancel");
  EXPECT_EQ(report["cardsAfterEnter"], 4);
  // A tab added just now is offered at once, and a block goes into it.
  EXPECT_EQ(report["intoOptions"], json::array({"Tab 1", "Tab 2"}));
  EXPECT_EQ(report["insideSlot"], "tab-2");
  // The block inside went with its tab once the save that failed half-way was tried again.
  EXPECT_TRUE(report["partSaved"].get<std::string>().starts_with("Not saved: ")) << report["partSaved"];
  EXPECT_EQ(report["tabsAfterRetry"], json::array({"", "Tab 1"}));
  EXPECT_EQ(report["slotAfterRetry"], "tab-1");
  // Ctrl+Z in a field just typed in took the typing back, and that is what is stored.
  EXPECT_EQ(report["afterCtrlZ"], "Fine as it is");
  EXPECT_EQ(report["storedAfterCtrlZ"], "Fine as it is");
  EXPECT_EQ(report["suggestedName"], "Subsection 1");
  EXPECT_EQ(report["subsectionShown"], "Key points");
  // The tabs are in their new order: the first, unnamed, is shown by its number.
  EXPECT_EQ(report["placesWithSubsection"], json::array({"Page body", "Subsection: Key points", "Inside Accordion “Section 1”: Section 1",
                                                             "Inside Tabs “Tabs”: Tab 1", "Inside Tabs “Tabs”: Tab 2: Tab 1"}));
  EXPECT_EQ(report["placesAfterUndo"], json::array({"Page body", "Inside Accordion “Section 1”: Section 1", "Inside Tabs “Tabs”: Tab 1",
                                                        "Inside Tabs “Tabs”: Tab 2: Tab 1"}));

  EXPECT_EQ(report["status"], "1 block of 4 needs attention. 2 blocks are not filled in yet.");
  EXPECT_EQ(report["sections"], json::array({"Problems found", "Not filled in yet"}));
  EXPECT_EQ(report["problems"], json::array({"Rating “Rating” — Stars shown must be a number.", "Rating “Rating” — Out of is missing."}))
      << report["problems"];
  EXPECT_EQ(report["incomplete"], json::array({"Callout “Callout” — Text is empty.",
                                               "Question “Question” — Question is empty. Answer 1 is empty. Answer 2 is empty."}))
      << report["incomplete"];
  // The block's own findings say the same; the link led to its raw content, the only place
  // a text where a number belongs can be changed.
  EXPECT_EQ(report["inspectorFindings"], json::array({"Stars shown must be a number.", "Out of is missing."}));
  EXPECT_EQ(report["focusAfterLink"], "props");
  // Only the failure made on purpose was shown.
  EXPECT_EQ(report["errorsShown"], json::array({"Could not move the blocks inside: error returned from database: (code: 10) disk I/O error Dismiss"}));
  EXPECT_EQ(report["faults"], json::array());
  for (const char* screen : {"check.png", "check-findings.png", "check-workspace-small.png"}) {
    EXPECT_GT(distinct_colours(folder / screen), 20u) << screen;
  }
}

// The SHA-256 of `bytes` as 64 lowercase hex digits, straight from OpenSSL.
std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

// The records of a project file: the JSON after the header's blank line.
json project_file_records(const std::string& text) {
  const auto blank = text.find("\n\n");
  return blank == std::string::npos ? json() : json::parse(text.substr(blank + 2));
}

TEST(FrontEnd, AnAuthorRestoresASnapshotUploadsAVideoAndExports) {
  const XvfbServer x;
  ASSERT_TRUE(x.running()) << x.error();
  const TempDir home;
  const std::filesystem::path output = std::filesystem::path(LUMORA_FRONTEND_OUTPUT_DIR) / "snapshots";
  std::filesystem::remove_all(output);
  std::filesystem::create_directories(output);
  // Six whole chunks and a short seventh, read in two blocks and a short third.
  std::string expected_bytes(3 * 1024 * 1024 + 1000, '\0');
  for (std::size_t i = 0; i < expected_bytes.size(); ++i) expected_bytes[i] = static_cast<char>((i * 31 + (i >> 11)) & 255);
  std::ofstream(output / "drill.mp4", std::ios::binary) << expected_bytes;

  const ProbeRun run = run_program({LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js", LUMORA_SHELL_TEST_DIR "/drive_snapshots.js"}, home.path(),
                                   {{"DISPLAY", x.display()}, {"LUMORA_PROBE_OUTPUT", output.string()}}, false,
                                   std::chrono::seconds(150));
  ASSERT_FALSE(run.timed_out) << ::testing::PrintToString(run.lines);
  json report;
  ASSERT_TRUE(read_driver_report(run, report));
  EXPECT_EQ(report["errorsShown"], json::array()) << report.dump(2);
  EXPECT_EQ(report["faults"], json::array()) << report.dump(2);
  const auto data = home.path() / "data/com.brindlecove.lumorastudio";
  const auto db = data / "metadata.db";

  // The upload went in 512 KiB chunks. Progress is drawn a few times a second, so the caption
  // shows some of the chunks' steps, rising, and always the full bar at the end.
  const json& labels = report["uploadLabels"];
  ASSERT_GE(labels.size(), 3u) << labels;
  EXPECT_EQ(labels.front(), "Importing drill.mp4…") << labels;
  EXPECT_EQ(labels[labels.size() - 2], "Importing drill.mp4: 100%") << labels;
  EXPECT_EQ(labels.back(), "Imported drill.mp4.") << labels;
  const std::vector<std::string> steps = {"Importing drill.mp4: 17%", "Importing drill.mp4: 33%",
                                          "Importing drill.mp4: 50%", "Importing drill.mp4: 67%",
                                          "Importing drill.mp4: 83%"};
  auto step = steps.begin();
  for (std::size_t i = 1; i + 2 < labels.size(); ++i) {
    step = std::find(step, steps.end(), labels[i].get<std::string>());
    EXPECT_NE(step, steps.end()) << "caption " << i << " is no step after the one before it: " << labels;
    if (step == steps.end()) break;
    ++step;
  }
  const auto size = static_cast<std::int64_t>(expected_bytes.size());
  EXPECT_EQ(report["progress"], json({{"value", size}, {"max", size}, {"hidden", true}}));
  EXPECT_EQ(report["uploadLinked"], true);
  const auto media = rows(db, "SELECT id, kind, filename, mime_type, size_bytes, content_hash FROM media");
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0][1], "video");
  EXPECT_EQ(media[0][2], "drill.mp4");
  EXPECT_EQ(media[0][3], "video/mp4");
  EXPECT_EQ(media[0][4], std::to_string(expected_bytes.size()));
  EXPECT_EQ(media[0][5], sha256_hex(expected_bytes));
  EXPECT_TRUE(file_text(data / "media" / media[0][0]) == expected_bytes) << "the item file differs from the upload";

  // The snapshot as listed, and the course it held.
  const json& first = report["firstSnapshot"];
  EXPECT_EQ(first["note"], "Before the review");
  EXPECT_TRUE(first["sum"].get<std::string>().starts_with("fnv1a32:")) << first;
  EXPECT_EQ(first["created"].get<std::string>().size(), 24u) << first;  // ISO time, to the millisecond
  // Shown as local time in words, such as "16 Dec 2026, 10:08".
  EXPECT_TRUE(std::regex_match(first["when"].get<std::string>(), std::regex(R"(\d{1,2} [A-Z][a-z]{2} \d{4}, \d{2}:\d{2})"))) << first;
  const json& snapshotted = report["snapshotted"];
  ASSERT_EQ(snapshotted.size(), 1u);
  ASSERT_EQ(snapshotted[0]["blocks"].size(), 1u);
  EXPECT_EQ(snapshotted[0]["title"], "Welcome");
  EXPECT_EQ(report["renameCancelled"], "Welcome");
  EXPECT_EQ(report["changed"].size(), 2u);
  EXPECT_EQ(report["changed"][0]["title"], "Welcome aboard");

  // Restored: the page shows the snapshot's course, and the database holds exactly its records.
  EXPECT_EQ(report["restored"], snapshotted);
  EXPECT_EQ(report["restoredCard"], "InformationExits are marked green.");
  const json held = project_file_records(report["firstSnapshotText"].get<std::string>());
  const json exported = json::parse(file_text(output / "course.json"));
  for (const char* list : {"pages", "subsections", "blocks", "mediaIds"}) {
    EXPECT_EQ(exported[list], held[list]) << list;
  }
  // The project's change time follows the author's edits; everything else of it is as held.
  json exported_project = exported["project"];
  json held_project = held["project"];
  EXPECT_GE(exported_project["updatedAt"], held_project["updatedAt"]);
  exported_project.erase("updatedAt");
  held_project.erase("updatedAt");
  EXPECT_EQ(exported_project, held_project);
  const std::string page_id = snapshotted[0]["id"];
  const std::string block_id = snapshotted[0]["blocks"][0]["id"];
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(rows(db, "SELECT id, title FROM pages"), (Rows{{page_id, "Welcome"}}));
  EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM subsections"), (Rows{{"0"}}));
  EXPECT_EQ(rows(db, "SELECT id, page_id, component_key, props FROM blocks"),
            (Rows{{block_id, page_id, "lm-callout", R"({"body":"Exits are marked green.","type":"info"})"}}));
  EXPECT_EQ(rows(db, "SELECT name FROM projects"), (Rows{{"Safety drill"}}));
  EXPECT_EQ(rows(db, "SELECT media_id FROM project_media"), (Rows{{media[0][0]}}));

  // The restore first kept the course as it was in a snapshot of its own, and said so.
  const std::string before_note = report["beforeRestore"]["note"];
  EXPECT_TRUE(before_note.starts_with("Before restoring the snapshot of ")) << before_note;
  EXPECT_EQ(report["restoreMessage"],
            "Restored the snapshot. The course as it was before is kept as the snapshot “" + before_note + "”.");
  // Three snapshots listed newest first; the first one deleted, its file gone.
  ASSERT_EQ(report["bothSnapshots"].size(), 3u);
  EXPECT_EQ(report["bothSnapshots"][0]["note"], "After the restore");
  EXPECT_EQ(report["bothSnapshots"][1], report["beforeRestore"]);
  EXPECT_EQ(report["bothSnapshots"][2], first);
  ASSERT_EQ(report["afterDelete"].size(), 2u);
  EXPECT_EQ(report["afterDelete"][0], report["bothSnapshots"][0]);
  const std::filesystem::path first_file = first["path"].get<std::string>();
  EXPECT_EQ(first_file.parent_path(), data / "snapshots" / rows(db, "SELECT id FROM projects")[0][0]);
  EXPECT_FALSE(std::filesystem::exists(first_file));
  EXPECT_TRUE(std::filesystem::exists(report["afterDelete"][0]["path"].get<std::string>()));

  // The outline names the restored course.
  EXPECT_EQ(file_text(output / "outline.txt"), "Safety drill\n\n# Welcome\n  - lm-callout\n");
}

}  // namespace
}  // namespace lumora::testing
