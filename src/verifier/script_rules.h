#pragma once
// The static stage of block verification: the fixed rules for a block's author script
// (its xAPI override) and its syntax check.

#include <optional>
#include <string>

#include "verifier/verification_result.h"

namespace lumora::verifier {

// No script: passes with no issues. A script (the empty text included) gets, in this order:
// the missing-emit issue when it has no "emit(", one issue per blocked API it contains
// ("fetch(", "XMLHttpRequest", "navigator.sendBeacon"), and the syntax issue when it does
// not parse. Searches are plain, case-sensitive, and see comments and strings too.
StageResult check_script(const std::optional<std::string>& script);

}  // namespace lumora::verifier
