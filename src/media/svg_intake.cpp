#include "media/svg_intake.h"

#include <fmt/format.h>

#include "media/svg_check.h"
#include "media/svg_cleaner.h"
#include "media/svg_markup.h"
#include "util/utf8.h"

namespace lumora {

bool is_svg_upload(std::string_view mime_type, std::string_view filename) {
  return svg::lowered(mime_type).find("svg") != std::string::npos || svg::lowered(filename).ends_with(".svg");
}

Result<std::string> clean_svg_for_library(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return fail(std::string(kSvgNotReadable));
  auto cleaned = clean_svg_text(bytes);
  if (!cleaned) return fail(fmt::format(fmt::runtime(kSvgStillActive), "deliberately nested markup"));
  if (auto active = find_active_svg_content(*cleaned)) return fail(fmt::format(fmt::runtime(kSvgStillActive), *active));
  return std::move(*cleaned);
}

}  // namespace lumora
