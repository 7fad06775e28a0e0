/*
 * Walks JSON with a stack of pointers. for_each_string finds every string value, and media_id_of
 * keeps those that start with kMediaScheme. The three public functions then collect, count or
 * replace those ids.
 */
#include "build/media_refs.h"

#include <vector>

namespace lumora {

namespace {

// Calls `visit` on every string value below `root`, depth first.
template <class Json, class Visit>
void for_each_string(Json& root, Visit visit) {
  // Containers push pointers to their elements, so within a container the strings are visited last
  // to first. Collecting into a set, counting and replacing in place do not depend on that order.
  std::vector<Json*> pending{&root};
  while (!pending.empty()) {
    Json* value = pending.back();
    pending.pop_back();
    if (value->is_string()) {
      visit(*value);
    } else if (value->is_array() || value->is_object()) {
      // Iterating an object yields its values, not its keys, which is why keys never count as
      // references.
      for (auto& element : *value) pending.push_back(&element);
    }
  }
}

std::optional<std::string_view> media_id_of(const json& string_value) {
  const auto& text = string_value.get_ref<const std::string&>();
  if (!text.starts_with(kMediaScheme)) return std::nullopt;
  // The view points into the string held by the JSON value, so it is valid only while that value
  // is unchanged; inline_media_refs finishes its lookup before assigning.
  return std::string_view(text).substr(kMediaScheme.size());
}

template <class Visit>
void for_each_media_ref(const json& value, Visit visit) {
  for_each_string(value, [&](const json& string_value) {
    if (const auto id = media_id_of(string_value)) visit(*id);
  });
}

}  // namespace

void collect_media_refs(const json& value, MediaIdSet& ids) {
  for_each_media_ref(value, [&](std::string_view id) { ids.emplace(id); });
}

std::map<std::string, std::size_t, std::less<>> count_media_refs(const json& value) {
  std::map<std::string, std::size_t, std::less<>> counts;
  for_each_media_ref(value, [&](std::string_view id) {
    auto found = counts.find(id);
    // Lookup by string_view through std::less<> needs no copy; only an id not seen before is
    // copied into the map.
    if (found == counts.end()) found = counts.emplace(std::string(id), 0).first;
    ++found->second;
  });
  return counts;
}

void inline_media_refs(json& value, const MediaMap& map) {
  if (map.empty()) return;
  for_each_string(value, [&](json& string_value) {
    const auto id = media_id_of(string_value);
    if (!id) return;
    if (const auto found = map.find(*id); found != map.end()) string_value = found->second;
  });
}

}  // namespace lumora
