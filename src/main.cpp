// Lumora Studio: the process entry.
//
// Until the window lands, the program starts its logging and application state exactly as
// the window will, then waits for SIGINT or SIGTERM.

#include <csignal>

#include "app/init_app_state.h"
#include "app/logging.h"

int main() {
  lumora::install_logging();
  const auto state = lumora::init_app_state();
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  int received = 0;
  sigwait(&signals, &received);
  return 0;
}
