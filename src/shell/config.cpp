/*
 * Builds the content-security policy text from a fixed directive table, in table order, and keeps
 * one built copy for the header of HTML answers.
 */
#include "shell/config.h"

namespace lumora::shell {

namespace {

struct CspDirective {
  std::string_view name;
  std::string_view sources;  // separated by single spaces
};

// Any https origin serves for the three services; these are the build's own settings.
constexpr CspDirective kDirectives[] = {
    {"default-src", "'self'"},
    {"script-src", "'self' 'unsafe-inline' 'unsafe-eval' blob:"},
    {"style-src", "'self' 'unsafe-inline' https://fonts.lumora-studio.example.com"},
    {"font-src", "'self' data: https://fontfiles.lumora-studio.example.com"},
    {"img-src", "'self' data: blob: https:"},
    {"media-src", "'self' data: blob: https: http://localhost"},
    {"connect-src", "'self' ipc: http://ipc.localhost https://studio.lumora-studio.example.com"},
    {"frame-src", "'self' blob: data:"},
    {"worker-src", "'self' blob:"},
    {"child-src", "'self' blob:"},
};

}  // namespace

std::string content_security_policy() {
  std::string policy;
  for (const auto& directive : kDirectives) {
    // The separator goes before every directive but the first, so the text neither starts nor ends
    // with "; ".
    if (!policy.empty()) policy += "; ";
    policy.append(directive.name).append(" ").append(directive.sources);
  }
  return policy;
}

const std::string& csp_header() {
  // The policy is built on the first call only, and every later call returns the same string.
  static const std::string header = content_security_policy();
  return header;
}

}  // namespace lumora::shell
