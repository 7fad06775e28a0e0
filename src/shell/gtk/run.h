#pragma once
// The program's start-up on the main thread: console logging, the shell with the SQL
// plugin and then the dialog plugin, the setup hook and the command dispatcher, the
// configuration built on a thread with an 8 MiB stack, then the shell's run. Returns
// never: closing the window ends the process with exit status 0; a start-up failure is
// fatal.

#include "shell/gtk/shell_builder.h"

namespace lumora {

[[noreturn]] void run();

// Blocks the main thread until the application state is built, then registers it.
// A failure is fatal ("Failed to initialise application state: …").
void setup_app(shell::AppHandle& app);

namespace shell {

// run() with a test build's additions to the window (see ShellHooks); the program itself
// never calls this.
[[noreturn]] void run_with_hooks(ShellHooks hooks);

}  // namespace shell

}  // namespace lumora
