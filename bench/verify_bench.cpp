// verify_project over a project of mixed blocks: every component, valid and faulty props,
// props of components without a schema, and author scripts that pass, break a rule or do
// not parse. The time per block should not grow with the size of the project.

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <memory>
#include <string>

#include "support/test_env.h"

namespace {

using lumora::testing::TestApp;

// One component key and its props text as stored. The props need not be valid JSON.
struct BlockKind {
  const char* component;
  const char* props;
};

// Fourteen kinds, used in turn. The last two props are not JSON at all: one is cut off after its
// first member, the other is markup.
constexpr std::array<BlockKind, 14> kKinds = {{
    {"lm-accordion", R"({"items":[{"title":"A","body":"a"},{"title":"B","body":"b"},{"body":"no title"}]})"},
    {"lm-tabs", R"({"tabs":[{"label":"One","content":"1"},{"label":"Two","content":"2"}]})"},
    {"lm-callout", R"({"type":"tip","body":"Remember this"})"},
    {"lm-question", R"({"question":"Which?","options":["a","b","c"],"correctIndex":1})"},
    {"lm-rating", R"({"score":"high"})"},
    {"lm-progress", R"({"value":3,"max":10})"},
    {"lm-reveal", R"({"prompt":"Think","content":"Answer"})"},
    {"lm-timeline", R"({"items":[{"date":"1900","title":"Then"},{"date":"2000","body":"Now"}]})"},
    {"lm-cards", R"({"cards":[{"front":"Q","back":"A"},{"front":1}]})"},
    {"lm-image-block", R"({"layout":"wide","title":"Picture","body":"Caption"})"},
    {"lm-divider", R"({"style":"dotted"})"},
    {"lm-video", R"({"src":"media-0123456789abcdef"})"},
    {"lm-callout", R"({"type":"note",)"},
    {"lm-html", "<p>not json</p>"},
}};

// Scripts given to every third block. The last one is cut off before its closing brace and
// parenthesis, so it cannot parse.
constexpr std::array<const char*, 4> kScripts = {
    "const s = { verb: 'completed', score: learner?.score ?? 0 };\nemit(s);",
    "class Sender { #n = 0n; async send() { await ready(); emit({ n: String(++this.#n) }); } }",
    "fetch('https://example.com/track');",
    "emit({ verb: 'x' ",
};

// Builds a fresh app and writes its rows directly in one transaction. Any failed step throws, so a
// broken seed stops the program before anything is timed.
std::unique_ptr<TestApp> project_with_blocks(std::int64_t count) {
  auto app = std::make_unique<TestApp>();
  auto connection = app->state().db->acquire();
  if (!connection) throw std::runtime_error(connection.error());
  auto transaction = lumora::db::Transaction::begin(**connection);
  if (!transaction) throw std::runtime_error(transaction.error());
  auto run = [&](std::string_view sql, const auto&... values) {
    auto statement = (*connection)->prepare(sql);
    if (!statement) throw std::runtime_error(statement.error());
    statement->bind_all(values...);
    if (auto done = statement->run(); !done) throw std::runtime_error(done.error());
  };
  run("INSERT INTO projects (id, name, created_at, updated_at) VALUES ('bench', 'Bench', 1, 1)");
  constexpr std::int64_t kBlocksPerPage = 50;
  // Block i goes to page-(i / 50) at position i % 50, with kind i % 14. Blocks where i % 3 == 0
  // get script (i / 3) % 4. For example, block-75 is on page-1 at position 25, as lm-progress with
  // script 1. 1,000 blocks make 20 pages and 10,000 make 200.
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string page = "page-" + std::to_string(i / kBlocksPerPage);
    if (i % kBlocksPerPage == 0)
      run("INSERT INTO pages (id, project_id, title, position) VALUES (?, 'bench', 'Page', ?)", std::string_view(page),
          i / kBlocksPerPage);
    const std::string id = "block-" + std::to_string(i);
    const auto& kind = kKinds[static_cast<std::size_t>(i) % kKinds.size()];
    const std::optional<std::string> script =
        i % 3 == 0 ? std::optional<std::string>(kScripts[static_cast<std::size_t>(i / 3) % kScripts.size()])
                   : std::nullopt;
    run("INSERT INTO blocks (id, page_id, component_key, position, props, xapi_override) VALUES (?, ?, ?, ?, ?, ?)",
        std::string_view(id), std::string_view(page), std::string_view(kind.component), i % kBlocksPerPage,
        std::string_view(kind.props), script);
  }
  // None of the rows is committed until this point. A failed commit throws like any other step.
  if (auto done = transaction->commit(); !done) throw std::runtime_error(done.error());
  return app;
}

// One app per block count, built on the first request and kept for the process. The seeding falls
// outside the timed loop and is not repeated.
TestApp& app_for(std::int64_t count) {
  static std::map<std::int64_t, std::unique_ptr<TestApp>> apps;
  auto& app = apps[count];
  if (!app) app = project_with_blocks(count);
  return *app;
}

void BM_VerifyProject(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  TestApp& app = app_for(count);
  for (auto _ : state) {
    // Only a refused call stops the run. The reply body is kept observable but its contents are
    // not inspected.
    const auto answer = app.call("verify_project", R"({"projectId":"bench"})");
    if (!answer.ok) {
      state.SkipWithError(answer.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(answer.reply.body.data());
  }
  // SetComplexityN with Complexity(oN) fits the times for 1,000 and 10,000 blocks to a line in the
  // count. blocks_per_second is count times iterations over the time taken, so it stays flat when
  // the time per block does.
  state.SetComplexityN(count);
  state.counters["blocks_per_second"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_VerifyProject)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
