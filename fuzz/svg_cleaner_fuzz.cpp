// libFuzzer target for the SVG cleaner: on any UTF-8 input it must not crash, its result
// must be valid UTF-8, cleaning it again must change nothing, and the final check must
// find nothing active in it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "media/svg_check.h"
#include "media/svg_cleaner.h"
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
  if (!lumora::is_valid_utf8(input)) return 0;  // the library refuses such files before cleaning
  const auto cleaned = lumora::clean_svg_text(input);
  if (!cleaned) return 0;  // refused as deliberately nested
  if (!lumora::is_valid_utf8(*cleaned)) report("cleaned text is not UTF-8", input, *cleaned);
  if (lumora::sanitize_svg(*cleaned) != *cleaned) report("cleaning again changed the text", input, *cleaned);
  if (auto active = lumora::find_active_svg_content(*cleaned)) report(active->c_str(), input, *cleaned);
  return 0;
}
