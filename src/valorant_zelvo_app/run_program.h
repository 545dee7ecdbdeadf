#pragma once
// The program's body, shared by its two executables: valorant_zelvo_app (main.cpp) and the demo,
// valorant_zelvo_demo (src/demo/main.cpp), which first starts the emulator's world and points
// this process at it. Serves the pages on a free local port (from the settings' first_port,
// default FIRST_PORT), opens the start page in the player's browser unless the settings say not
// (the page address, with the bridge's secret of this start, is printed either way), and then
// only waits: the pages call the operations over the bridge, and the process ends when a page's
// bridge connection closes.

#include <functional>

namespace valorant_zelvo_app {

struct program_options {
  // Called right before the process ends because a page's bridge closed, on a server thread,
  // with other calls possibly still running (twice at most when two pages close together).
  // Must not throw.
  std::function<void()> before_exit;
};

// Returns only when the page server cannot start (the failure is printed and Enter awaited):
// the exit status then, 0. Otherwise the process ends from a server thread with status 0.
int run_program(program_options options);

}  // namespace valorant_zelvo_app
