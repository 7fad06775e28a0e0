// Assembling the compile request of a large course: 200 pages of 50 blocks each, with 20
// library images of 2 MB inlined. Reports the time per assembly and the peak of heap
// memory in use while it runs (above what was in use before it started).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "build/compile_request.h"
#include "support/course_rows.h"
#include "support/test_env.h"

namespace {

// Heap accounting for the memory manager below: every operator new and delete of the
// program passes through here.
std::atomic<std::size_t> heap_in_use{0};
std::atomic<std::size_t> heap_peak{0};

void* counted_allocation(std::size_t size) {
  // A zero-byte request is raised to one byte, so malloc is not asked for zero and the null check
  // below only fires when memory really ran out.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  // The usable size is counted rather than the requested size, so release can subtract exactly the
  // same amount; fetch_add returns the old total, hence the second addition.
  const std::size_t now = heap_in_use.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t peak = heap_peak.load();
  // Raises the peak only while this total is higher; a failed compare_exchange_weak reloads peak,
  // so the loop also stops once another thread has stored a larger one.
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void counted_release(void* p) {
  if (p == nullptr) return;
  heap_in_use.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

// Reports the highest heap total reached between Start and Stop, minus the total at Start.
class PeakHeap : public benchmark::MemoryManager {
 public:
  void Start() override {
    baseline_ = heap_in_use.load();
    // Resetting the peak to the baseline drops any higher peak from before, so only this run's
    // growth is measured.
    heap_peak.store(baseline_);
  }
  // This version of the library still declares the pointer form as the one to implement.
  void Stop(Result* result) override {
    result->max_bytes_used = static_cast<std::int64_t>(heap_peak.load() - baseline_);
    // Allocations are not counted, so their number is reported as zero.
    result->num_allocs = 0;
  }

 private:
  std::size_t baseline_ = 0;
};

constexpr int kPages = 200;
constexpr int kBlocksPerPage = 50;
constexpr int kImages = 20;
constexpr std::size_t kImageBytes = 2 * 1024 * 1024;

// Built once, on first call, and never freed, so every run of the benchmark reuses the same
// course.
lumora::testing::TestApp& large_course() {
  static lumora::testing::TestApp* app = [] {
    auto* made = new lumora::testing::TestApp();
    lumora::testing::CourseRows rows(made->state());
    lumora::Project project;
    project.id = "p";
    project.name = "Large course";
    project.metadata = R"({"author":"bench"})";
    rows.add(project);
    for (int i = 0; i < kImages; ++i) {
      std::string bytes(kImageBytes, '\0');
      // Fills each image with a repeatable pattern: byte b of image i is (b * 31 + i) mod 256,
      // e.g. image 3, byte 2 gives 65.
      for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<char>((b * 31 + static_cast<std::size_t>(i)) & 0xff);
      rows.add_media("media-" + std::to_string(i), "image", "image/png", bytes);
    }
    int n = 0;
    for (int p = 0; p < kPages; ++p) {
      const std::string page_id = "page-" + std::to_string(p);
      lumora::Page page;
      page.id = page_id;
      page.project_id = "p";
      page.title = "Page " + std::to_string(p);
      page.position = p;
      rows.add(page);
      for (int b = 0; b < kBlocksPerPage; ++b, ++n) {
        // 200 * 50 / 20 = 500, so blocks 0, 500, ..., 9500 each get an image field, and n / 500
        // names a different image for each: block 1000 refers to media-2, and all 20 images are
        // used once.
        const std::string image = n % (kPages * kBlocksPerPage / kImages) == 0
                                      ? R"(,"image":"media://media-)" + std::to_string(n / (kPages * kBlocksPerPage / kImages)) + "\""
                                      : "";
        lumora::Block block;
        block.id = "block-" + std::to_string(n);
        block.page_id = page_id;
        block.component_key = "callout";
        block.position = b;
        block.props = R"({"title":"Block )" + std::to_string(n) +
                      R"(","body":"Some text of a typical length for a callout in a course, with a few words.",)"
                      R"("items":[{"label":"one","value":1},{"label":"two","value":2}])" + image + "}";
        block.progression = R"({"mode":"complete"})";
        rows.add(block);
      }
    }
    return made;
  }();
  return *app;
}

void BM_AssembleCompileRequest(benchmark::State& state) {
  auto& app = large_course();
  const lumora::CompileParams params{"h5p", "p", {}, {}, {}};
  std::size_t body_size = 0;
  for (auto _ : state) {
    auto request = lumora::assemble_compile_request(app.state(), params);
    if (!request) {
      state.SkipWithError(request.error().c_str());
      return;
    }
    body_size = request->body.size();
    benchmark::DoNotOptimize(request->body.data());
  }
  // Reports the body size of the last assembly, in millions of bytes.
  state.counters["body_MB"] = static_cast<double>(body_size) / 1e6;
}
// A fixed three iterations, since each assembly inlines 20 images of 2 MB.
BENCHMARK(BM_AssembleCompileRequest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Replacing the global allocation functions sends every allocation of the program, the library's
// included, through the counters above.
void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { counted_release(p); }
void operator delete[](void* p) noexcept { counted_release(p); }
// The sized forms also go through the counters, so a block freed with a size is still subtracted
// from the total.
void operator delete(void* p, std::size_t) noexcept { counted_release(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_release(p); }

int main(int argc, char** argv) {
  // Static so the manager outlives every run; it is registered before Initialize, so the library
  // can use it when it runs the benchmarks.
  static PeakHeap peak_heap;
  benchmark::RegisterMemoryManager(&peak_heap);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
