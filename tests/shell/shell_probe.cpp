// lumora-shell-probe: the real shell (window, web view, schemes, command channel, plugins,
// the real application state) with one driving script added to the start page. A test
// tool, never installed.
//
//   lumora-shell-probe <script.js>
//
// The script runs at the end of every top-level document. Whatever it posts with
// window.webkit.messageHandlers.lumoraProbe.postMessage(text) is printed to stdout as one
// line and flushed. The process ends as the program does: when the window closes (the
// script can call plugin:window|close), with exit status 0.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "shell/gtk/run.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumora-shell-probe <script.js>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream script;
  script << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "lumora-shell-probe: cannot read %s\n", argv[1]);
    return 2;
  }
  lumora::shell::ShellHooks hooks;
  hooks.user_scripts.push_back(script.str());
  hooks.message_handler = "lumoraProbe";
  hooks.on_message = [](std::string line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  lumora::shell::run_with_hooks(std::move(hooks));
}
