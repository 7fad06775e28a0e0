// libFuzzer target for the SVG cleaning: on any input it must not crash; a text it keeps
// must be valid UTF-8, cleaning it again must keep it unchanged, and the final check must
// accept it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "media/svg_cleaning.h"
#include "util/utf8.h"

namespace {

[[noreturn]] void report(const char* what, std::string_view input, std::string_view output) {
  std::fprintf(stderr, "%s\ninput:  %.*s\noutput: %.*s\n", what, static_cast<int>(input.size()), input.data(),
               static_cast<int>(output.size()), output.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto cleaned = lumora::clean_svg(input);
  if (!cleaned.text) return 0;  // refused, with a text for the author
  const std::string_view kept = *cleaned.text;
  if (!lumora::is_valid_utf8(kept)) report("kept text is not UTF-8", input, kept);
  const auto again = lumora::clean_svg(kept);
  if (!again.text || *again.text != kept) report("cleaning again changed the text", input, kept);
  if (auto problem = lumora::find_svg_reading_problem(kept)) report(problem->c_str(), input, kept);
  return 0;
}
