// Editing a large course in the window, against the same steps on a small one: clicking a
// card until its form shows, the autosave of one typed character, dragging a card within its
// page, undoing that move, how late a 20 ms timer of the page comes meanwhile, and how much
// the web process grows over twelve autosaved keystrokes. Courses of 20, 2,000 and 20,000
// blocks are stored through the back end's import before the window opens; the real front
// end is then driven with real X input in the real shell on a private Xvfb server
// (drive_course.js). Run by hand: it takes several minutes.
//
// Each timed step is repeated and its median counts, so one slow run on a shared machine
// does not decide the figure.

#include <benchmark/benchmark.h>

#include "bench_targets.h"

#if defined(LUMORA_HAVE_SHELL_PROBE) && defined(LUMORA_FRONTEND_PROBE_PATH)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/init_app_state.h"
#include "app/task_pool.h"
#include "commands/dispatch.h"
#include "shell/xvfb.h"
#include "support/scripted_host.h"
#include "support/test_env.h"
#include "util/json.h"
#include "util/uuid.h"

namespace lumora {
namespace {

// The targets, each against the 20-block course's figure of the same run.
constexpr double kClickAt2kRatio = 1.5;
constexpr double kClickAt20kRatio = 2.0;
constexpr double kAutosaveAt20kRatio = 4.0;
constexpr double kDragAt2kRatio = 1.5;
constexpr double kUndoAt20kRatio = 3.0;
// And on the 20,000-block course alone.
constexpr double kTimerLateAt20kMs = 250;
constexpr double kGrowthAt20kMiB = 60;

constexpr int kRepeats = 5;      // of each timed step
constexpr int kKeystrokes = 12;  // between the two memory readings
constexpr int kFirstPageCards = 300;

struct CourseShape {
  int blocks = 0;
  int pages = 0;
  int first_page_blocks = 0;
};

CourseShape shape_of(int blocks) {
  if (blocks <= 20) return {blocks, 2, 12};
  return {blocks, blocks <= 2000 ? 40 : 100, kFirstPageCards};
}

// Text that reads like course prose, the same in every run for the same seed.
class Prose {
 public:
  explicit Prose(std::uint64_t seed) : state_(seed * 6364136223846793005u + 1442695040888963407u) {}

  std::string text(std::size_t bytes) {
    static constexpr std::string_view kWords[] = {
        "learners", "review", "the", "safety", "procedure", "before", "each", "shift", "and", "record",
        "their", "answers", "in", "a", "short", "log", "which", "supervisors", "check", "weekly",
        "every", "module", "ends", "with", "questions", "that", "test", "understanding", "of", "key",
        "terms", "such", "as", "hazard", "risk", "control", "measure", "incident", "report", "equipment",
        "teams", "discuss", "examples", "from", "practice", "so", "new", "staff", "see", "how",
        "rules", "apply", "on", "site", "during", "maintenance", "inspections", "audits", "training", "sessions"};
    std::string out;
    bool sentence_start = true;
    while (out.size() < bytes) {
      std::string word(kWords[next() % std::size(kWords)]);
      if (sentence_start) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      out += word;
      sentence_start = next() % 9 == 0;
      out += sentence_start ? ". " : " ";
    }
    out.resize(bytes);
    return out;
  }

 private:
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  std::uint64_t state_;
};

// The props of the block at `index` of its page: mixed components with 0.5 to 2 KB of text,
// chosen by the index so that every course's first page starts with the same blocks.
json block_props(int index, std::uint64_t seed, std::string& key) {
  Prose prose(seed);
  const auto size = static_cast<std::size_t>(500 + (index * 389) % 1500);
  const auto list = [&](int count, const char* head, const char* text, std::size_t head_bytes) {
    json items = json::array();
    for (int i = 0; i < count; ++i)
      items.push_back({{head, prose.text(head_bytes)}, {text, prose.text(size / static_cast<std::size_t>(count))}});
    return items;
  };
  switch (index % 8) {
    case 0:
      key = "lm-callout";
      return {{"type", std::array{"info", "warning", "success", "danger", "tip"}[static_cast<std::size_t>(index % 5)]}, {"body", prose.text(size)}};
    case 1: {
      key = "lm-question";
      json options = json::array();
      for (int i = 0; i < 4; ++i) options.push_back(prose.text(size / 8));
      return {{"question", prose.text(size / 2)}, {"options", options}, {"correctIndex", index % 4}};
    }
    case 2:
      key = "lm-accordion";
      return {{"items", list(3, "title", "body", 32)}};
    case 3:
      // A rating holds no text of its own; imported courses keep a caption beside it.
      key = "lm-rating";
      return {{"score", index % 6}, {"maxScore", 5}, {"label", prose.text(size)}};
    case 4:
      key = "lm-tabs";
      return {{"tabs", list(3, "label", "content", 16)}};
    case 5:
      key = "lm-reveal";
      return {{"prompt", "Show the worked example"}, {"content", prose.text(size)}};
    case 6: {
      key = "lm-timeline";
      json items = list(4, "title", "body", 24);
      for (std::size_t i = 0; i < items.size(); ++i) items[i]["date"] = fmt::format("Week {}", i + 1);
      return {{"items", items}};
    }
    default:
      key = "lm-cards";
      return {{"cards", list(4, "front", "back", 40)}};
  }
}

// The arguments of import_project for a course of `shape`: the first page holds its share,
// the other pages the rest evenly.
std::string course_import(const CourseShape& shape) {
  const std::string project_id = new_uuid_v4();
  json pages = json::array();
  json blocks = json::array();
  const int rest_pages = shape.pages - 1;
  const int rest_blocks = shape.blocks - shape.first_page_blocks;
  std::uint64_t seed = 0;
  for (int p = 0; p < shape.pages; ++p) {
    const std::string page_id = new_uuid_v4();
    pages.push_back({{"id", page_id}, {"projectId", project_id}, {"title", fmt::format("Module {}", p + 1)}, {"position", p}});
    const int count = p == 0 ? shape.first_page_blocks : rest_blocks / rest_pages + (p - 1 < rest_blocks % rest_pages ? 1 : 0);
    for (int i = 0; i < count; ++i) {
      std::string key;
      json props = block_props(i, ++seed, key);
      blocks.push_back({{"id", new_uuid_v4()}, {"pageId", page_id}, {"componentKey", key}, {"position", i}, {"props", std::move(props)}});
    }
  }
  const json project = {{"id", project_id}, {"name", fmt::format("Course of {} blocks", shape.blocks)},
                        {"createdAt", 1700000000}, {"updatedAt", 1700000000}};
  return json{{"project", project}, {"pages", pages}, {"subsections", json::array()}, {"blocks", blocks}}.dump();
}

// Stores the course in the data folder under `root` as the application would find it, and
// closes the database again before the window opens it. Answers what went wrong, if anything.
std::string store_course(const std::filesystem::path& root, const CourseShape& shape) {
  testing::use_folders_under(root, false);
  auto state = try_init_app_state();
  if (!state) return "the state did not start: " + state.error();
  testing::ScriptedHost host;
  TaskPool tasks(1);
  const Answer answer = run_command(CommandEnv{*state, &host, &tasks}, "import_project", CallBody::json(course_import(shape)));
  return answer.ok ? "" : "the import failed: " + answer.error;
}

// /proc/<pid>/stat: the parent and the program's name (at most 15 characters).
bool read_stat(const std::filesystem::path& folder, pid_t& parent, std::string& name) {
  std::ifstream in(folder / "stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  const auto open = text.find('(');
  const auto close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 > text.size()) return false;
  name = text.substr(open + 1, close - open - 1);
  // ") S 1234 ...": the state, then the parent.
  parent = static_cast<pid_t>(std::strtol(text.c_str() + close + 4, nullptr, 10));
  return true;
}

std::uint64_t resident_bytes(const std::filesystem::path& folder) {
  std::ifstream status(folder / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// The resident size of the web processes that `root` started (WebKit starts them itself,
// perhaps through a sandbox launcher), from /proc; 0 when there is none.
std::uint64_t web_process_bytes(pid_t root) {
  std::map<pid_t, std::vector<pid_t>> children;
  std::map<pid_t, std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string number = entry.path().filename().string();
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t parent = 0;
    std::string name;
    if (!read_stat(entry.path(), parent, name)) continue;
    const auto pid = static_cast<pid_t>(std::stol(number));
    children[parent].push_back(pid);
    names[pid] = name;
  }
  std::uint64_t bytes = 0;
  std::vector<pid_t> frontier = {root};
  std::set<pid_t> seen;
  while (!frontier.empty()) {
    const pid_t pid = frontier.back();
    frontier.pop_back();
    if (!seen.insert(pid).second) continue;
    if (names[pid].starts_with("WebKitWebProces")) bytes += resident_bytes(std::filesystem::path("/proc") / std::to_string(pid));
    for (const pid_t child : children[pid]) frontier.push_back(child);
  }
  return bytes;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Figures {
  double open_ms = 0;
  double click_ms = 0;  // medians of the repeats
  double autosave_ms = 0;
  double drag_ms = 0;
  double undo_ms = 0;
  double timer_late_ms = 0;  // worst over all the steps
  double growth_mib = 0;
  double run_seconds = 0;
  std::string failure;  // empty when every step was measured
};

std::vector<double> numbers(const json& list) {
  std::vector<double> out;
  for (const auto& value : list) out.push_back(value.get<double>());
  return out;
}

Figures drive_course(const testing::XvfbServer& x, const CourseShape& shape) {
  Figures figures;
  const testing::TempDir root;
  if (auto failure = store_course(root.path(), shape); !failure.empty()) return {.failure = failure};
  const auto home = root.path() / "home";
  const auto settings = root.path() / "bench_course.js";
  std::ofstream(settings) << "window.__lumoraBenchCourse = "
                          << json{{"firstPageCards", shape.first_page_blocks}, {"repeats", kRepeats}, {"keystrokes", kKeystrokes}}.dump()
                          << ";\n";

  std::map<std::string, std::uint64_t> readings;
  const auto watch = [&](const std::string& line, pid_t pid) {
    // LUMORA_BENCH_VERBOSE=1 shows what the driving script says as it goes.
    if (std::getenv("LUMORA_BENCH_VERBOSE") != nullptr) std::fprintf(stderr, "%s\n", line.c_str());
    if (line.starts_with("rss:")) readings[line.substr(4)] = web_process_bytes(pid);
  };
  const auto started = std::chrono::steady_clock::now();
  const auto run = testing::run_program(
      {LUMORA_FRONTEND_PROBE_PATH, LUMORA_SHELL_TEST_DIR "/drive_prelude.js", settings.string(), LUMORA_BENCH_DIR "/drive_course.js"},
      home,
      {{"DISPLAY", x.display()}, {"LUMORA_PROBE_OUTPUT", root.path().string()},
       {"XDG_DATA_HOME", (home / ".local" / "share").string()}, {"XDG_CONFIG_HOME", (home / ".config").string()}},
      false, std::chrono::minutes(60), watch);
  figures.run_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  json report;
  for (const auto& line : run.lines) {
    if (line.starts_with("{")) report = json::parse(line, nullptr, false);
  }
  if (run.timed_out || !report.is_object() || !report.contains("clickMs")) {
    // The driver's last steps say where it stopped.
    std::string trace;
    for (auto line = run.lines.size() > 8 ? run.lines.end() - 8 : run.lines.begin(); line != run.lines.end(); ++line)
      trace += "\n  " + line->substr(0, 2000);
    return {.failure = fmt::format("the course was not driven to the end{}:{}", run.timed_out ? " in time" : "", trace)};
  }
  if (!report["errors"].empty() || !report["faults"].empty())
    return {.failure = "the page reported errors: " + report.dump()};
  if (readings["before"] == 0 || readings["after"] == 0) return {.failure = "no web process was found to read its memory"};

  // Every repeat, so a figure far from its median shows the machine was busy then.
  std::string repeats = fmt::format("{} blocks:", shape.blocks);
  for (const char* step : {"clickMs", "autosaveMs", "dragMs", "undoMs"})
    repeats += fmt::format(" {} {:.0f};", step, fmt::join(numbers(report[step]), " "));
  repeats += " worst timer lateness (ms):";
  for (const auto& [step, late] : report["timerWorstByStep"].items()) repeats += fmt::format(" {} {:.0f};", step, late.get<double>());
  std::printf("%s\n", repeats.c_str());

  figures.open_ms = report["openMs"].get<double>();
  figures.click_ms = median(numbers(report["clickMs"]));
  figures.autosave_ms = median(numbers(report["autosaveMs"]));
  figures.drag_ms = median(numbers(report["dragMs"]));
  figures.undo_ms = median(numbers(report["undoMs"]));
  figures.timer_late_ms = report["timerWorstLateMs"].get<double>();
  figures.growth_mib = (static_cast<double>(readings["after"]) - static_cast<double>(readings["before"])) / (1 << 20);
  return figures;
}

// The figures of each course measured in this run, by its number of blocks.
std::map<int, Figures>& measured() {
  static std::map<int, Figures> all;
  return all;
}

// The page's clock is coarse: a step shorter than a millisecond counts as one.
double ratio(double value, double base) { return std::max(value, 1.0) / std::max(base, 1.0); }

void expect_ratio(const std::string& step, int blocks, double Figures::* figure, double limit) {
  const auto& all = measured();
  if (!all.contains(20) || !all.contains(blocks)) return;
  const double value = all.at(blocks).*figure;
  const double base = all.at(20).*figure;
  bench::expect_at_most(fmt::format("{}, {} blocks / 20 blocks", step, blocks), ratio(value, base), limit,
                        fmt::format("{:.0f} ms against {:.0f} ms (medians of {})", value, base, kRepeats));
}

// States every target whose courses have been measured, so a run of one course alone
// states none it cannot judge.
void expect_targets() {
  expect_ratio("click to form", 2000, &Figures::click_ms, kClickAt2kRatio);
  expect_ratio("click to form", 20000, &Figures::click_ms, kClickAt20kRatio);
  expect_ratio("autosave", 20000, &Figures::autosave_ms, kAutosaveAt20kRatio);
  expect_ratio("drag within the page", 2000, &Figures::drag_ms, kDragAt2kRatio);
  expect_ratio("undo of the drag", 20000, &Figures::undo_ms, kUndoAt20kRatio);
  if (!measured().contains(20000)) return;
  const Figures& large = measured().at(20000);
  bench::expect_at_most("worst lateness of a 20 ms timer, 20000 blocks (ms)", large.timer_late_ms, kTimerLateAt20kMs,
                        "over every timed step and keystroke");
  bench::expect_at_most(fmt::format("web process growth over {} autosaved keystrokes, 20000 blocks (MiB)", kKeystrokes),
                        large.growth_mib, kGrowthAt20kMiB, "resident size of WebKitWebProcess");
}

void BM_WindowCourse(benchmark::State& state) {
  static const testing::XvfbServer x;
  if (!x.running()) return bench::fail(state, x.error());
  const CourseShape shape = shape_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const Figures figures = drive_course(x, shape);
    if (!figures.failure.empty()) return bench::fail(state, figures.failure);
    state.SetIterationTime(figures.run_seconds);
    state.counters["open_ms"] = figures.open_ms;
    state.counters["click_ms"] = figures.click_ms;
    state.counters["autosave_ms"] = figures.autosave_ms;
    state.counters["drag_ms"] = figures.drag_ms;
    state.counters["undo_ms"] = figures.undo_ms;
    state.counters["timer_late_ms"] = figures.timer_late_ms;
    state.counters["growth_MiB"] = figures.growth_mib;
    measured()[shape.blocks] = figures;
    expect_targets();
  }
}
// The small course first: the others are judged against it.
BENCHMARK(BM_WindowCourse)->Arg(20)->Arg(2000)->Arg(20000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumora
#endif

int main(int argc, char** argv) { return lumora::bench::run_and_check(argc, argv); }
