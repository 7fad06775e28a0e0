/*
 * Registers each command name with its handler in a constexpr array, and at compile time makes a
 * copy sorted by name length. find_command binary-searches that copy for the run of entries whose
 * name has the requested length, then compares those names byte for byte. command_table hands out
 * the array in its registration order.
 */
#include "commands/command_table.h"

#include <algorithm>

#include "commands/projects.h"
#include "commands/pages.h"
#include "commands/subsections.h"
#include "commands/blocks.h"
#include "commands/drafts.h"
#include "commands/verification.h"
#include "commands/compilation.h"
#include "commands/package_files.h"
#include "commands/archive.h"
#include "commands/snapshots.h"
#include "commands/system.h"
#include "commands/media.h"
#include "commands/uploads.h"

namespace lumora {

namespace {

using namespace commands;

// Adding a command means raising the count here and in by_length and kByLength, since all three
// use the same array type.
constexpr std::array<CommandEntry, 52> kCommands{{
    {"list_projects", &list_projects},
    {"create_project", &create_project},
    {"open_project", &open_project},
    {"update_project", &update_project},
    {"delete_project", &delete_project},
    {"import_project", &import_project},
    {"list_pages", &list_pages},
    {"create_page", &create_page},
    {"update_page", &update_page},
    {"delete_page", &delete_page},
    {"reorder_pages", &reorder_pages},
    {"list_subsections", &list_subsections},
    {"create_subsection", &create_subsection},
    {"update_subsection", &update_subsection},
    {"delete_subsection", &delete_subsection},
    {"reorder_subsections", &reorder_subsections},
    {"list_blocks", &list_blocks},
    {"create_block", &create_block},
    {"update_block", &update_block},
    {"delete_block", &delete_block},
    {"reorder_blocks", &reorder_blocks},
    {"verify_project", &verify_project},
    {"compile_project", &compile_project},
    {"export_scorm", &export_scorm},
    {"reveal_in_folder", &reveal_in_folder},
    {"compile_payload", &compile_payload},
    {"save_export", &save_export},
    {"save_archive", &save_archive},
    {"save_text", &save_text},
    {"open_archive", &open_archive},
    {"write_snapshot", &write_snapshot},
    {"save_draft", &save_draft},
    {"load_drafts", &load_drafts},
    {"clear_drafts", &clear_drafts},
    {"prune_drafts", &prune_drafts},
    {"get_system_info", &get_system_info},
    {"list_snapshots", &list_snapshots},
    {"delete_snapshot", &delete_snapshot},
    {"read_snapshot", &read_snapshot},
    {"list_media", &list_media},
    {"list_project_media", &list_project_media},
    {"import_media", &import_media},
    {"get_media_data_url", &get_media_data_url},
    {"set_media_external_url", &set_media_external_url},
    {"delete_media", &delete_media},
    {"add_project_media", &add_project_media},
    {"remove_project_media", &remove_project_media},
    {"begin_media_upload", &begin_media_upload},
    {"append_media_chunk", &append_media_chunk},
    {"finish_media_upload", &finish_media_upload},
    {"abort_media_upload", &abort_media_upload},
    {"set_media_folder", &set_media_folder},
}};

// Takes the array by value and sorts the copy, so kCommands keeps registration order; std::sort
// works in a constant expression from C++20. Names of equal length may end up in any relative
// order, and the look-up does not depend on that order.
constexpr auto by_length(std::array<CommandEntry, 52> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const CommandEntry& a, const CommandEntry& b) { return a.name.size() < b.name.size(); });
  return entries;
}

constexpr std::array<CommandEntry, 52> kByLength = by_length(kCommands);

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* find_command(std::string_view name) {
  const auto same_length = std::equal_range(
      kByLength.begin(), kByLength.end(), name.size(),
      [](const auto& a, const auto& b) {
        // equal_range passes the entry and the searched length in either argument position, so
        // size_of maps each side to a length: an entry to its name's size and the length to
        // itself. For example, "open_project" (12 bytes) selects every 12-byte name, among them
        // delete_media and open_archive.
        constexpr auto size_of = [](const auto& x) {
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, CommandEntry>)
            return x.name.size();
          else
            return x;
        };
        return size_of(a) < size_of(b);
      });
  // Only names of the same length are compared. An empty range, meaning no command has that
  // length, ends with nullptr.
  for (auto it = same_length.first; it != same_length.second; ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

}  // namespace lumora
