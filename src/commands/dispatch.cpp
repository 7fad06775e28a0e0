/*
 * Runs one command call: the name is looked up in the command table, the arguments are wrapped
 * around the body, the handler runs, and its Result becomes an Answer. Returned errors and thrown
 * exceptions both end as an error Answer. dispatch_command does the same on the task pool and
 * hands the Answer to the responder.
 */
#include "commands/dispatch.h"

#include <exception>

#include <fmt/format.h>

#include "commands/command_table.h"

namespace lumora {

std::string not_found_error(std::string_view name) { return fmt::format("Command {} not found", name); }

namespace {

Answer answer_of(Result<Reply> result) {
  if (result) return Answer{true, std::move(*result), {}};
  return Answer{false, {}, std::move(result).error()};
}

Answer run_entry(const CommandEnv& env, const CommandEntry& entry, const CallBody& body) {
  try {
    const CallArgs args(entry.name, body);
    CommandContext context{entry.name, args, *env.state, *env.host};
    // Building CallArgs inside the try means a throw during its construction also becomes an error
    // answer.
    return answer_of(entry.handler(context));
  } catch (const std::exception& e) {
    return Answer{false, {}, fmt::format("command {} failed: {}", entry.name, e.what())};
  } catch (...) {
    return Answer{false, {}, fmt::format("command {} failed", entry.name)};
  }
}

}  // namespace

Answer run_command(const CommandEnv& env, std::string_view name, const CallBody& body) {
  const CommandEntry* entry = find_command(name);
  if (entry == nullptr) return Answer{false, {}, not_found_error(name)};
  return run_entry(env, *entry, body);
}

bool dispatch_command(const CommandEnv& env, std::string name, CallBody body, Responder respond) {
  const CommandEntry* entry = find_command(name);
  if (entry == nullptr) return false;
  // The task copies env (sharing the state pointer) and entry (pointing into the static table),
  // and takes over body and responder, so nothing depends on the caller's frame.
  env.tasks->spawn([env, entry, body = std::move(body), respond = std::move(respond)]() mutable {
    Answer answer = run_entry(env, *entry, body);
    try {
      respond(std::move(answer));
    } catch (...) {
      // The responder belongs to the caller; its failure cannot be answered twice.
    }
  });
  return true;
}

}  // namespace lumora
