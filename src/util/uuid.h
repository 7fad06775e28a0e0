#pragma once
// Random identifiers for projects, pages, subsections and blocks.

#include <string>

namespace lumora {

// A UUID version 4 in lowercase hyphenated form (36 characters), from getrandom(2).
// The kernel's random source does not fail once the system has booted; if it ever
// does, the process aborts rather than hand out a predictable id.
std::string new_uuid_v4();

}  // namespace lumora
