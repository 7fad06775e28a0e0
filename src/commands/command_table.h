#pragma once
// The 52 commands of the program, in registration order, and the name look-up.
//
// The look-up allocates nothing and builds nothing at run time: names are grouped by
// length at compile time, so a call costs a binary search on the length and a few
// comparisons of equal-length names.

#include <array>
#include <span>
#include <string_view>

#include "commands/command.h"

namespace lumora {

struct CommandEntry {
  std::string_view name;
  CommandHandler handler;
};

// Every command, in registration order.
std::span<const CommandEntry> command_table();

// The entry whose name equals `name` byte for byte, or nullptr.
const CommandEntry* find_command(std::string_view name);

}  // namespace lumora
