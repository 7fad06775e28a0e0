#pragma once
// Media references inside block content: JSON string values that begin with "media://"
// (exactly, case-sensitively); the rest of the string is the media id, possibly empty.
// Object keys never count. Both walks use an explicit stack, so no depth of nesting can
// exhaust the call stack.

#include <map>
#include <set>
#include <string>

#include "util/json.h"

namespace lumora {

inline constexpr std::string_view kMediaScheme = "media://";

using MediaIdSet = std::set<std::string, std::less<>>;            // ascending byte order, each id once
using MediaMap = std::map<std::string, std::string, std::less<>>;  // media id -> data URL

// Adds the id of every media reference in `value` to `ids`.
void collect_media_refs(const json& value, MediaIdSet& ids);

// How many references each id has in `value`.
std::map<std::string, std::size_t, std::less<>> count_media_refs(const json& value);

// Replaces every media reference whose id is in `map` by its data URL (the whole string);
// references to other ids stay as they are.
void inline_media_refs(json& value, const MediaMap& map);

}  // namespace lumora
