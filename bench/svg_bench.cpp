// SVG cleaning of whole files, against today's cleaning measured in the same run:
//   BM_SvgBenignDrawing   a benign 2 MB drawing, stored byte for byte, may cost at most 3x
//                         today's cleaning;
//   BM_SvgCleaningScales  a drawing with parts to remove, at 1, 10 and 50 MB: the time per
//                         byte at 50 MB may be at most twice that at 1 MB (linear time).
// "Today" is the cleaning as the library ran it before the allow-list: the text pass and
// its final check on the cleaned text (kept below, frozen, as the baseline only). The
// benign ratio is also printed against the text pass alone.
// Each prints its ratios as counters and fails itself when a target is missed. Times are
// processor time of this process, the best of a few runs, so that other work on the
// machine sways them less.

#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "media/svg_cleaning.h"
#include "media/svg_markup.h"
#include "media/svg_text_pass.h"
#include "media/svg_tree.h"

namespace lumora {
namespace todays_check {
namespace {

constexpr std::string_view kScriptElement = "a script element";
constexpr std::string_view kEventHandler = "an event-handler attribute";
constexpr std::string_view kScriptLink = "a script link";

bool is_active_element_name(std::string_view name) {
  const std::string local = svg::lowered(svg::local_part(name));
  return local == "script" || local == "foreignobject";
}

std::string_view as_view(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

std::optional<std::string_view> judge_element(xmlDocPtr doc, xmlNodePtr element) {
  if (is_active_element_name(as_view(element->name))) return kScriptElement;
  for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
    const std::string_view name = as_view(attribute->name);
    if (svg::is_event_handler_name(name)) return kEventHandler;
    if (!svg::is_link_name(name)) continue;
    std::unique_ptr<xmlChar, decltype(xmlFree)> value(xmlNodeListGetString(doc, attribute->children, 1), xmlFree);
    if (svg::is_script_link(as_view(value.get()))) return kScriptLink;
  }
  return std::nullopt;
}

// Walks the tree without recursion (entity content included, as it was expanded).
std::optional<std::string_view> judge_tree(xmlDocPtr doc) {
  xmlNodePtr node = doc->children;
  while (node) {
    if (node->type == XML_ELEMENT_NODE) {
      if (auto found = judge_element(doc, node)) return found;
      if (node->children) {
        node = node->children;
        continue;
      }
    }
    while (node && !node->next) {
      node = node->parent;
      if (node == nullptr || node->type == XML_DOCUMENT_NODE) return std::nullopt;
    }
    if (node) node = node->next;
  }
  return std::nullopt;
}

std::optional<std::string_view> judge_as_xml(std::string_view text) {
  svg::initialise_libxml();
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
      xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr), xmlFreeParserCtxt);
  if (!context) return std::nullopt;
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                       XML_PARSE_IGNORE_ENC | XML_PARSE_NOCDATA);
  // The document as far as it is well formed: a browser shows (and runs) that part.
  constexpr std::size_t kPiece = 1 << 20;
  std::size_t offset = 0;
  do {
    const std::size_t size = std::min(kPiece, text.size() - offset);
    const bool last = offset + size == text.size();
    const int rc = xmlParseChunk(context.get(), text.data() + offset, static_cast<int>(size), last ? 1 : 0);
    offset += size;
    if (rc != 0 && !context->wellFormed) break;
  } while (offset < text.size());
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(context->myDoc, xmlFreeDoc);
  context->myDoc = nullptr;
  if (!doc) return std::nullopt;
  return judge_tree(doc.get());
}

class HtmlJudge final : public svg::TagVisitor {
 public:
  explicit HtmlJudge(std::string_view text) : text_(text) {}

  void tag(const svg::Tag& tag) override {
    if (!found_ && !tag.is_end && is_active_element_name(tag.name)) found_ = kScriptElement;
  }

  void attribute(const svg::Tag&, const svg::Attribute& attribute) override {
    if (found_) return;
    const std::string_view name = text_.substr(attribute.name_start, attribute.name_end - attribute.name_start);
    if (svg::is_event_handler_name(name)) {
      found_ = kEventHandler;
    } else if (svg::is_link_name(name)) {
      const std::string_view raw = text_.substr(attribute.value_start, attribute.value_end - attribute.value_start);
      if (svg::is_script_link(svg::decode_attribute_value(raw))) found_ = kScriptLink;
    }
  }

  bool done() const override { return found_.has_value(); }
  std::optional<std::string_view> found() const { return found_; }

 private:
  std::string_view text_;
  std::optional<std::string_view> found_;
};

std::optional<std::string_view> judge_as_html(std::string_view text, svg::Reading reading) {
  HtmlJudge judge(text);
  svg::for_each_tag(text, reading, judge);
  return judge.found();
}

}  // namespace

std::optional<std::string> find_active_content(std::string_view text) {
  for (auto reading : {svg::Reading::foreign, svg::Reading::html})
    if (auto found = judge_as_html(text, reading)) return std::string(*found);
  if (auto found = judge_as_xml(text)) return std::string(*found);
  return std::nullopt;
}

}  // namespace todays_check

namespace {

// Today's cleaning of a file for the library, as the baseline.
std::optional<std::string> todays_cleaning(std::string_view text) {
  auto cleaned = svg_text_pass(text);
  if (!cleaned || todays_check::find_active_content(*cleaned)) return std::nullopt;
  return cleaned;
}

constexpr double kBenignTarget = 3.0;
constexpr double kScalingTarget = 2.0;

std::string drawing(std::size_t size, std::string_view piece) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
      "viewBox=\"0 0 100 100\">\n<defs><linearGradient id=\"g\"><stop offset=\"0\" style=\"stop-color:#fff\"/>"
      "</linearGradient></defs>\n<style>path { stroke: url(#g) }</style>\n";
  while (text.size() < size) text += piece;
  return text + "</svg>\n";
}

std::string benign_drawing(std::size_t size) {
  return drawing(size,
                 "<g inkscape:label=\"layer\" transform=\"translate(1,2)\"><path d=\"M10 10 L20 20 C 30 30, 40 40, "
                 "50 50 Z\" fill=\"url(#g)\" stroke-width=\"2\" id=\"p\"/>\n<use xlink:href=\"#p\" x=\"3\"/><text "
                 "x=\"1\" y=\"2\" style=\"font-size:3px\">Label &amp; more</text></g>\n");
}

std::string drawing_to_clean(std::size_t size) {
  return drawing(size,
                 "<path d=\"M10 10 L20 20 C 30 30, 40 40, 50 50\" fill=\"#a0b0c0\" stroke-width=\"2\" "
                 "onclick=\"go()\"/>\n<a xlink:href=\"#target\"><text>Label &amp; more</text></a>\n"
                 "<script>var x = 1;</script><!-- note > here --><iframe src=\"x\"/>\n");
}

double processor_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <class Work>
double seconds_of(Work&& work) {
  const double start = processor_seconds();
  work();
  return processor_seconds() - start;
}

// The fastest of a few runs, so that one slow run (another process on the machine) does
// not decide a ratio.
template <class Work>
double best_seconds(int runs, Work&& work) {
  double best = seconds_of(work);
  for (int k = 1; k < runs; ++k) best = std::min(best, seconds_of(work));
  return best;
}

void BM_SvgBenignDrawing(benchmark::State& state) {
  const std::string input = benign_drawing(2u << 20);
  if (clean_svg(input).text != input) state.SkipWithError("the benign drawing was not stored byte for byte");
  double ratio = 0;
  for (auto _ : state) {
    const double text_pass = best_seconds(5, [&] { benchmark::DoNotOptimize(svg_text_pass(input)); });
    const double today = best_seconds(5, [&] { benchmark::DoNotOptimize(todays_cleaning(input)); });
    const double cleaning = best_seconds(5, [&] { benchmark::DoNotOptimize(clean_svg(input)); });
    state.counters["text_pass_ms"] = text_pass * 1e3;
    state.counters["today_ms"] = today * 1e3;
    state.counters["cleaning_ms"] = cleaning * 1e3;
    state.counters["cleaning/text_pass"] = cleaning / text_pass;
    ratio = cleaning / today;
    state.counters["cleaning/today"] = ratio;
    std::printf("benign 2 MB drawing: text pass %.1f ms, today %.1f ms, cleaning %.1f ms: %.2fx today, %.2fx the text pass\n",
                text_pass * 1e3, today * 1e3, cleaning * 1e3, ratio, cleaning / text_pass);
  }
  if (ratio > kBenignTarget) state.SkipWithError("a benign 2 MB drawing costs more than 3x today's cleaning");
}
BENCHMARK(BM_SvgBenignDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SvgCleaningScales(benchmark::State& state) {
  double worst = 0;
  for (auto _ : state) {
    double per_byte_at_1mb = 0;
    for (std::size_t megabytes : {1u, 10u, 50u}) {
      const std::string input = drawing_to_clean(megabytes << 20);
      const auto stored = clean_svg(input).text;
      if (!stored || stored->size() >= input.size()) state.SkipWithError("the drawing was not cleaned");
      const double seconds = best_seconds(megabytes == 50 ? 1 : 3, [&] { benchmark::DoNotOptimize(clean_svg(input)); });
      const double per_byte = seconds / static_cast<double>(input.size());
      if (megabytes == 1) per_byte_at_1mb = per_byte;
      const std::string size = std::to_string(megabytes) + "MB";
      state.counters["MB/s_at_" + size] = 1.0 / per_byte / (1 << 20);
      const double ratio = per_byte / per_byte_at_1mb;
      state.counters["per_byte_" + size + "/1MB"] = ratio;
      std::printf("drawing to clean, %s: %.1f MB/s, time per byte %.2fx that at 1 MB\n", size.c_str(),
                  1.0 / per_byte / (1 << 20), ratio);
      worst = std::max(worst, ratio);
    }
  }
  if (worst > kScalingTarget) state.SkipWithError("cleaning is not linear in the size of the drawing");
}
BENCHMARK(BM_SvgCleaningScales)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
