#pragma once
// What every command receives, and how it answers.
//
// A command reads its arguments in the order of the command table, then works, then
// answers. It returns a Reply or an error text and never throws across the dispatcher
// (the dispatcher turns a stray exception into an error text all the same).

#include <string>
#include <string_view>

#include "app/app_state.h"
#include "commands/call_args.h"
#include "commands/reply.h"
#include "host/host.h"
#include "util/result.h"

namespace lumora {

struct CommandContext {
  std::string_view name;
  const CallArgs& args;
  AppState& state;
  Host& host;
};

using CommandHandler = Result<Reply> (*)(CommandContext&);

}  // namespace lumora
