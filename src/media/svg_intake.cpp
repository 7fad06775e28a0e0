/*
 * Recognises SVG uploads by media type or filename, and turns the cleaning's refusal into a failed
 * Result carrying its text.
 */
#include "media/svg_intake.h"

#include "media/svg_markup.h"

namespace lumora {

bool is_svg_upload(std::string_view mime_type, std::string_view filename) {
  return svg::lowered(mime_type).find("svg") != std::string::npos || svg::lowered(filename).ends_with(".svg");
}

Result<std::string> clean_svg_for_library(std::string_view bytes) {
  SvgCleaning cleaning = clean_svg_document(bytes);
  if (!cleaning.text) return fail(std::move(cleaning.refusal));
  return std::move(*cleaning.text);
}

}  // namespace lumora
