#pragma once
// The single way into the back end, for the window and for tests alike.
//
// dispatch_command runs on the caller's thread (the window's main thread) and only matches
// the name and hands the call over: a name of the command table becomes a task on the
// worker pool and the function answers true at once; any other name answers false and
// the caller answers the call with not_found_error(name). The task answers the responder
// exactly once, with the command's reply or an error text, whatever happens inside.

#include <functional>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/task_pool.h"
#include "commands/call_args.h"
#include "commands/reply.h"
#include "host/host.h"

namespace lumora {

struct CommandEnv {
  std::shared_ptr<AppState> state;
  Host* host = nullptr;
  TaskPool* tasks = nullptr;
};

using Responder = std::function<void(Answer)>;

bool dispatch_command(const CommandEnv& env, std::string name, CallBody body, Responder respond);

// "Command {} not found"
std::string not_found_error(std::string_view name);

// Runs one call on the calling thread and returns its answer (used by the dispatcher's
// tasks, by tests and by benchmarks). Unknown names answer not_found_error.
Answer run_command(const CommandEnv& env, std::string_view name, const CallBody& body);

}  // namespace lumora
