/*
 * Two text helpers for URIs: percent_decode turns escapes into bytes, and origin_of cuts an
 * absolute URI down to its lower-cased scheme and its authority.
 */
#include "shell/uri_text.h"

#include <cctype>

namespace lumora::shell {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Trace "a%2Fb": the escape decodes to '/', i skips both digits, and the result is "a/b"; a
    // trailing "%4" fails the length test and is copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string origin_of(std::string_view uri) {
  const auto separator = uri.find("://");
  if (separator == std::string_view::npos || separator == 0) return "null";
  std::string origin;
  for (const char c : uri.substr(0, separator)) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.') return "null";
    origin.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  const std::string_view rest = uri.substr(separator + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return "null";
  return origin.append("://").append(authority);
}

}  // namespace lumora::shell
