/*
 * Sets up the save dialog's extension and filter label from a suggested name: last_component
 * strips trailing slashes and "." components, and export_extension takes the text after that
 * component's final dot.
 */
#include "build/export_name.h"

namespace lumora {

namespace {

// The last component that names something: trailing separators and "." are skipped.
std::string_view last_component(std::string_view path) {
  while (!path.empty()) {
    while (path.ends_with('/')) path.remove_suffix(1);
    const auto slash = path.rfind('/');
    const auto component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A lone "." names nothing, so it is dropped and the walk moves to the component before it:
    // "a/./" ends with "a".
    if (component != ".") return component;
    path.remove_suffix(component.size());
  }
  return {};
}

}  // namespace

std::string export_extension(std::string_view suggested_name) {
  const auto name = last_component(suggested_name);
  if (name.empty() || name == "..") return "zip";
  const auto dot = name.rfind('.');
  // dot == 0 covers names such as ".profile", which get "zip".
  if (dot == std::string_view::npos || dot == 0) return "zip";
  return std::string(name.substr(dot + 1));
}

std::string export_filter_label(std::string_view extension) {
  return extension == "h5p" ? "H5P package" : "Course archive";
}

}  // namespace lumora
