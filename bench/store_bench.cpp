// Speed of the course structure store against bare SQLite doing the same rows.
//
// Each store benchmark has a baseline that writes or reads the same rows through bare
// prepared statements on a connection of the same pool; the ratios are printed at the end,
// and the program fails when a target is missed:
//   import_project: 50 pages, 200 subsections, 10,000 blocks (10% nested): the whole call
//     from its JSON text within 1.5x the bare inserts;
//   list_blocks: pages of 1,000, 10,000 and 100,000 blocks with 300-byte props: each within
//     3x a bare SELECT of the same rows, and 100,000 within 11x the time of 10,000;
//   reorder_blocks: 1,000 ids (reported).
// Every figure is the fastest of five runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_targets.h"
#include "course/record_list_reader.h"
#include "course/records.h"
#include "db/project_import.h"
#include "support/test_env.h"
#include "util/json_scan.h"

namespace lumora {
namespace {

using testing::TestApp;

// Sizes of the import_project course. 10% of the 10,000 blocks are nested, which gives 1,000
// nested blocks. The reorder page is seeded as the list_blocks page of 1,000 blocks.
constexpr int kPages = 50;
constexpr int kSubsections = 200;
constexpr int kBlocks = 10'000;
constexpr int kReorderIds = 1'000;

// Built on first use and kept for the whole process. Every benchmark and baseline therefore shares
// one database and connection pool, and a page seeded by one benchmark is still there for the
// next.
TestApp& app() {
  static TestApp instance;
  return instance;
}

void must(const Answer& answer, benchmark::State& state) {
  if (!answer.ok) bench::fail(state, answer.error);
}

// A successful sqlite3_step returns SQLITE_DONE or SQLITE_ROW, so only other codes count as
// failures. A failure is reported with the connection's current error message.
void must_sqlite(int rc, sqlite3* db, benchmark::State& state) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) bench::fail(state, sqlite3_errmsg(db));
}

// The same statement texts the store runs, prepared once per baseline run.
struct Bare {
  // Borrowed connection: Bare neither opens nor closes it. The connection must outlive the
  // statement, which the destructor finalizes.
  sqlite3* db;
  sqlite3_stmt* statement = nullptr;
  Bare(sqlite3* handle, const char* sql) : db(handle) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
  ~Bare() { sqlite3_finalize(statement); }
  Bare(const Bare&) = delete;
  Bare& operator=(const Bare&) = delete;
  // SQLITE_STATIC binds the string's bytes without copying them. The string must stay alive and
  // unchanged until run() has stepped the statement.
  void text(int index, const std::string& value) {
    sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  }
  // Absent values are bound as NULL explicitly. sqlite3_reset keeps earlier bindings, so skipping
  // the bind would carry the previous row's value into this row.
  void optional(int index, const std::optional<std::string>& value) {
    if (value) text(index, *value); else sqlite3_bind_null(statement, index);
  }
  void integer(int index, std::int64_t value) { sqlite3_bind_int64(statement, index, value); }
  // Steps once, then resets so the same prepared statement can take the next row's bindings. The
  // step's code is returned for must_sqlite.
  int run() {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc;
  }
};

// ---- import_project ----

struct Course {
  // The records kept next to their JSON text. The rows-only and bare baselines can then write the
  // same records that the call decodes from args.
  Project project;
  std::vector<Page> pages;
  std::vector<Subsection> subsections;
  std::vector<Block> blocks;
  std::string args;  // the import_project call
};

// A function-local static, built on the first call. Each import benchmark makes that call before
// its loop, so building records and text is never timed.
const Course& course() {
  static const Course built = [] {
    Course c;
    c.project = {"bench-project", "Bench", 1, 2, R"({"author":"a"})", "{}"};
    for (int p = 0; p < kPages; ++p) {
      c.pages.push_back({fmt::format("page-{}", p), c.project.id, fmt::format("Page {}", p), p, std::nullopt,
                         std::nullopt, R"({"showInToc":true})"});
    }
    // Subsection s lies on page s % 50 at position s / 50. For example, sub-0, sub-50, sub-100 and
    // sub-150 are positions 0 to 3 on page-0.
    for (int s = 0; s < kSubsections; ++s) {
      c.subsections.push_back({fmt::format("sub-{}", s), c.pages[static_cast<std::size_t>(s % kPages)].id,
                               fmt::format("Part {}", s), s / kPages, std::nullopt, R"({"showTitle":true})"});
    }
    // Block b lies on page b % 50 at position b / 50. Every third block also names subsection b %
    // 200; for example, block-3 is on page-3 at position 0 in sub-3.
    for (int b = 0; b < kBlocks; ++b) {
      Block block;
      block.id = fmt::format("block-{}", b);
      block.page_id = c.pages[static_cast<std::size_t>(b % kPages)].id;
      if (b % 3 == 0) block.subsection_id = c.subsections[static_cast<std::size_t>(b % kSubsections)].id;
      // Every tenth block sits in the block just before it, on that block's page.
      if (b % 10 == 9) {
        // A nested block takes slot body and drops any subsection. Block-9 got sub-9 above (9 % 3
        // == 0) but ends up in block-8 on page-8 without one. Block-59 moves to page-8 as well,
        // since 58 % 50 is 8.
        block.parent_id = fmt::format("block-{}", b - 1);
        block.page_id = c.pages[static_cast<std::size_t>((b - 1) % kPages)].id;
        block.slot = "body";
        block.subsection_id.reset();
      }
      block.component_key = "callout";
      block.position = b / kPages;
      block.props = fmt::format(R"({{"level":2,"text":"Block {} of the course"}})", b);
      c.blocks.push_back(std::move(block));
    }
    // Each record goes through record_json and back through json::parse. The lists then hold
    // nested JSON values, not quoted strings, when the whole call is dumped into args.
    json pages = json::array(), subsections = json::array(), blocks = json::array();
    for (const auto& page : c.pages) pages.push_back(json::parse(record_json(page)));
    for (const auto& subsection : c.subsections) subsections.push_back(json::parse(record_json(subsection)));
    for (const auto& block : c.blocks) blocks.push_back(json::parse(record_json(block)));
    c.args = json{{"project", json::parse(record_json(c.project))}, {"pages", pages}, {"subsections", subsections},
                  {"blocks", blocks}}
                 .dump();
    return c;
  }();
  return built;
}

// Untimed: the course of the last run is deleted and the write-ahead log emptied into the
// database file, so that every timed import starts from the same state and none of them
// pays for the checkpoint of rows that an earlier run wrote.
void drop_course(benchmark::State& state) {
  state.PauseTiming();
  must(app().call("delete_project", R"({"projectId":"bench-project"})"), state);
  auto connection = app().state().db->acquire();
  if (!connection) return bench::fail(state, connection.error());
  // The TRUNCATE checkpoint copies every log frame into the database file and resets the
  // write-ahead log to zero bytes.
  must_sqlite(sqlite3_wal_checkpoint_v2((*connection)->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
              (*connection)->handle(), state);
  state.ResumeTiming();
}

void BM_ImportProject(benchmark::State& state) {
  const Course& c = course();
  for (auto _ : state) {
    drop_course(state);
    must(app().call("import_project", c.args), state);
  }
}

// The store's part alone: the records already read from the call.
void BM_ImportProject_RowsOnly(benchmark::State& state) {
  const Course& c = course();
  // Built once outside the loop, so only db::import_project_rows is timed.
  const ProjectImport import{c.project, c.pages, c.subsections, c.blocks};
  for (auto _ : state) {
    drop_course(state);
    if (auto done = db::import_project_rows(*app().state().db, import); !done) bench::fail(state, done.error());
  }
}

// The call's part alone: the three record lists read from their text, no database.
void BM_ImportProject_ListsOnly(benchmark::State& state) {
  // Splits the top-level members once. Each view points into course().args, which lives for the
  // whole process, so the views stay valid in every iteration.
  const auto scanned = scan_json_object(course().args);
  if (!scanned) return bench::fail(state, scanned.error());
  std::map<std::string, std::string_view> lists;
  for (const auto& member : *scanned) lists[std::string(member.key)] = member.value_text;
  for (auto _ : state) {
    auto pages = read_page_list(lists["pages"]);
    auto subsections = read_subsection_list(lists["subsections"]);
    auto blocks = read_block_list(lists["blocks"]);
    if (!pages || !subsections || !blocks) return bench::fail(state, "a record list was refused");
    // Keeps the block list observable so the reads are not optimised away. The page and subsection
    // lists are only checked for refusal.
    benchmark::DoNotOptimize(blocks);
  }
}

// One IMMEDIATE transaction, taking the write lock at BEGIN, with one prepared statement per
// table. The inner scope finalizes all four statements before COMMIT.
void bare_import(sqlite3* db, const Course& c, benchmark::State& state) {
  must_sqlite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, state);
  {
    Bare project(db, "INSERT INTO projects (id, name, created_at, updated_at, metadata, h5p_settings) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    project.text(1, c.project.id), project.text(2, c.project.name), project.integer(3, c.project.created_at);
    project.integer(4, c.project.updated_at), project.text(5, c.project.metadata), project.text(6, c.project.h5p_settings);
    must_sqlite(project.run(), db, state);
    Bare page(db, "INSERT INTO pages (id, project_id, title, position, ref, cover_image, settings) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const auto& p : c.pages) {
      page.text(1, p.id), page.text(2, p.project_id), page.text(3, p.title), page.integer(4, p.position);
      page.optional(5, p.ref), page.optional(6, p.cover_image), page.text(7, p.settings);
      must_sqlite(page.run(), db, state);
    }
    Bare subsection(db, "INSERT INTO subsections (id, page_id, title, position, ref, settings) "
                        "VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& s : c.subsections) {
      subsection.text(1, s.id), subsection.text(2, s.page_id), subsection.text(3, s.title);
      subsection.integer(4, s.position), subsection.optional(5, s.ref), subsection.text(6, s.settings);
      must_sqlite(subsection.run(), db, state);
    }
    Bare block(db, "INSERT INTO blocks (id, page_id, subsection_id, parent_id, slot, component_key, position, ref, "
                   "props, progression, xapi_override, animation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Two passes over the blocks: the 9,000 without a parent first, then the 1,000 nested ones.
    // Every parent row is therefore in the table before a child that names it.
    for (const bool nested : {false, true}) {
      for (const auto& b : c.blocks) {
        if (b.parent_id.has_value() != nested) continue;
        block.text(1, b.id), block.text(2, b.page_id), block.optional(3, b.subsection_id);
        block.optional(4, b.parent_id), block.optional(5, b.slot), block.text(6, b.component_key);
        block.integer(7, b.position), block.optional(8, b.ref), block.text(9, b.props);
        block.text(10, b.progression), block.optional(11, b.xapi_override), block.text(12, b.animation);
        must_sqlite(block.run(), db, state);
      }
    }
  }
  must_sqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, state);
}

void BM_ImportProject_BareSqlite(benchmark::State& state) {
  const Course& c = course();
  for (auto _ : state) {
    drop_course(state);
    // Acquiring the connection is inside the timed part here. Only drop_course is untimed.
    auto connection = app().state().db->acquire();
    bare_import((*connection)->handle(), c, state);
  }
}

// ---- list_blocks ----

std::string list_page(int blocks) { return fmt::format("list-page-{}", blocks); }

// A page holding `blocks` blocks of one project, written once with bare statements.
void seed_list_page(int blocks) {
  // Sizes already seeded in this process. BM_ListBlocks, its baseline and both reorder benchmarks
  // share list-page-1000, so each size is written only once.
  static std::map<int, bool> seeded;
  if (seeded[blocks]) return;
  seeded[blocks] = true;
  const std::string page = list_page(blocks);
  // The call creates only the project and its one empty page. The blocks are then inserted below
  // through a bare statement inside one transaction.
  app().call("import_project", fmt::format(R"({{"project":{{"id":"list-project-{0}","name":"L","createdAt":1,"updatedAt":1}},)"
                                           R"("pages":[{{"id":"{1}","projectId":"list-project-{0}","title":"L","position":0}}],)"
                                           R"("subsections":[],"blocks":[]}})",
                                           blocks, page));
  auto connection = app().state().db->acquire();
  sqlite3* db = (*connection)->handle();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  {
    Bare insert(db, "INSERT INTO blocks (id, page_id, component_key, position, props) VALUES (?, ?, 'callout', ?, ?)");
    for (int b = 0; b < blocks; ++b) {
      json props{{"level", b % 4}, {"title", fmt::format("Block {}", b)}, {"items", json::array()}};
      while (props.dump().size() < 300) props["items"].push_back(fmt::format("An item {}", b));
      // Ids take the form list-page-1000-block-0, the same form reorder_ids builds. The position
      // equals b, so the page starts in b order.
      const std::string id = fmt::format("{}-block-{}", page, b), text = props.dump();
      insert.text(1, id), insert.text(2, page), insert.integer(3, b), insert.text(4, text);
      insert.run();
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_ListBlocks(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  seed_list_page(blocks);
  const std::string args = fmt::format(R"({{"pageId":"{}"}})", list_page(blocks));
  // Keeps the last answer's size, reported as answer_bytes to show how much text the call returns
  // for each page size.
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Answer answer = app().call("list_blocks", args);
    if (!answer.ok) return bench::fail(state, answer.error);
    bytes = answer.reply.body.size();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

void BM_ListBlocks_BareSqlite(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  seed_list_page(blocks);
  const std::string page = list_page(blocks);
  for (auto _ : state) {
    auto connection = app().state().db->acquire();
    sqlite3* db = (*connection)->handle();
    // Prepared inside the timed loop, once per iteration, like the connection acquired just above
    // it.
    Bare select(db, "SELECT * FROM blocks WHERE page_id = ? ORDER BY position ASC");
    select.text(1, page);
    std::size_t bytes = 0;
    while (sqlite3_step(select.statement) == SQLITE_ROW) {
      // sqlite3_column_text is called before sqlite3_column_bytes, so each value (integers
      // included) is produced as text and its text length is counted. The sum is kept alive with
      // DoNotOptimize.
      for (int i = 0; i < sqlite3_column_count(select.statement); ++i) {
        sqlite3_column_text(select.statement, i);
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(select.statement, i));
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
}

// ---- reorder_blocks ----

std::vector<std::string> reorder_ids() {
  // Ids run from 999 down to 0, the reverse of the seeded positions. Position i goes to block-(999
  // - i), so block-999 comes first.
  std::vector<std::string> ids;
  for (int b = kReorderIds - 1; b >= 0; --b) ids.push_back(fmt::format("{}-block-{}", list_page(kReorderIds), b));
  return ids;
}

void BM_ReorderBlocks(benchmark::State& state) {
  seed_list_page(kReorderIds);
  const std::string args = json{{"pageId", list_page(kReorderIds)}, {"blockIds", reorder_ids()}}.dump();
  for (auto _ : state) must(app().call("reorder_blocks", args), state);
}

void BM_ReorderBlocks_BareSqlite(benchmark::State& state) {
  seed_list_page(kReorderIds);
  const auto ids = reorder_ids();
  const std::string page = list_page(kReorderIds);
  for (auto _ : state) {
    auto connection = app().state().db->acquire();
    sqlite3* db = (*connection)->handle();
    must_sqlite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, state);
    {
      // One UPDATE per id in a single IMMEDIATE transaction. With page_id in the WHERE clause, an
      // id from another page matches no row.
      Bare update(db, "UPDATE blocks SET position = ? WHERE id = ? AND page_id = ?");
      for (std::size_t i = 0; i < ids.size(); ++i) {
        update.integer(1, static_cast<std::int64_t>(i)), update.text(2, ids[i]), update.text(3, page);
        must_sqlite(update.run(), db, state);
      }
    }
    must_sqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, state);
  }
}

// Each benchmark runs five times and its fastest run counts: on a shared machine a burst of
// other work can slow any one run, and the fastest is the closest to what the code costs.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void best_of_five(benchmark::internal::Benchmark* b) {
  // Repetitions(5) runs each benchmark five times, and ComputeStatistics adds a min aggregate
  // computed through fastest. ReportAggregatesOnly reports only aggregates, and RatioReporter
  // keeps the min.
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
}

// Baselines must be named BM_Name_BareSqlite with the same arguments, because RatioReporter pairs
// each benchmark with its baseline by that name.
BENCHMARK(BM_ImportProject)->Apply(best_of_five);
BENCHMARK(BM_ImportProject_RowsOnly)->Apply(best_of_five);
BENCHMARK(BM_ImportProject_ListsOnly)->Apply(best_of_five);
BENCHMARK(BM_ImportProject_BareSqlite)->Apply(best_of_five);
BENCHMARK(BM_ListBlocks)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Apply(best_of_five);
BENCHMARK(BM_ListBlocks_BareSqlite)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Apply(best_of_five);
BENCHMARK(BM_ReorderBlocks)->Apply(best_of_five);
BENCHMARK(BM_ReorderBlocks_BareSqlite)->Apply(best_of_five);

// Prints each store benchmark's time over its bare baseline after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One time a benchmark: its run, or with repetitions the fastest of them.
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions, only the aggregate named min is kept, and others such as mean are
      // skipped. A run without repetitions keeps its single iteration run. Failed runs are left
      // out, so no ratio is printed for them.
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "min")
        times_[name_of(run)] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // BM_Name, BM_Name_Variant (and their /argument) are measured against BM_Name_BareSqlite.
    for (const auto& [name, time] : times_) {
      if (name.find("_BareSqlite") != std::string::npos) continue;
      // find returns npos when there is no slash, so min turns slash into the whole length and the
      // argument part is empty.
      const std::size_t slash = std::min(name.find('/'), name.size());
      const std::string base = name.substr(0, slash);
      // The search for '_' starts at 3 to skip the one in "BM_". For example, BM_ListBlocks/10000
      // pairs with BM_ListBlocks_BareSqlite/10000. BM_ImportProject_RowsOnly cuts at its second
      // underscore and pairs with BM_ImportProject_BareSqlite.
      const auto baseline = times_.find(base.substr(0, base.find('_', 3)) + "_BareSqlite" + name.substr(slash));
      if (baseline == times_.end()) continue;
      const double ratio = time / baseline->second;
      std::printf("%-28s %6.2fx bare SQLite\n", name.c_str(), ratio);
      // Only the full call is held to 1.5x. The rows-only and lists-only variants are printed for
      // comparison.
      if (name == "BM_ImportProject") bench::expect_at_most("import_project 10k blocks / bare inserts", ratio, 1.5);
      if (base == "BM_ListBlocks")
        bench::expect_at_most(fmt::format("list_blocks {} / bare SELECT", name.substr(slash + 1)), ratio, 3);
    }
    // The growth check needs all four times and is skipped if any of them is missing. The bare
    // SELECT's own growth is printed alongside but not checked.
    const auto small = times_.find("BM_ListBlocks/10000"), large = times_.find("BM_ListBlocks/100000");
    const auto bare_small = times_.find("BM_ListBlocks_BareSqlite/10000");
    const auto bare_large = times_.find("BM_ListBlocks_BareSqlite/100000");
    if (small != times_.end() && large != times_.end() && bare_small != times_.end() && bare_large != times_.end())
      bench::expect_at_most("list_blocks time 100k / time 10k", large->second / small->second, 11,
                            fmt::format("the bare SELECT: {:.2f}x", bare_large->second / bare_small->second));
  }

 private:
  // BM_Name or BM_Name/argument, without the repetitions.
  static std::string name_of(const Run& run) {
    const auto& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
  }

  // Real time for each benchmark name in the report's unit, milliseconds here. ReportRuns fills it
  // and Finalize reads it.
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  lumora::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Runs only after RunSpecifiedBenchmarks has returned. By then the reporter's Finalize has
  // already made every expect_at_most check.
  return lumora::bench::report_targets();
}
