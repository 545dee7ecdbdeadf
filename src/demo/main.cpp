// valorant_zelvo_demo: the program (run_program.h) against the emulator's generated world, which
// stands in for the Riot Client and the game's services, so it can be tried without the game.
// Everything the demo writes lives in one temporary folder (demo.h), removed when the program
// ends: by the page's bridge closing, or by Ctrl+C in the console.
//
// The same settings as valorant_zelvo_app (ZELVO_NO_BROWSER=1, ZELVO_FIRST_PORT=N), read once
// here; the demo points the folders and the services at its own.

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "common/console.h"
#include "common/output_line.h"
#include "common/settings.h"
#include "demo/demo.h"
#include "valorant_zelvo_app/platform/interrupt.h"
#include "valorant_zelvo_app/run_program.h"

namespace {

using common::print_line;
using demo::demo_session;

// The demo session once it runs: its files go with the program.
std::atomic<demo_session*> active_demo{nullptr};

void discard_demo_files() noexcept {
  if (demo_session* demo = active_demo.load()) demo->discard_files();
}

// Ctrl+C in the console: the demo's temporary folder (world, data, lockfile) must not stay
// behind. 130 is the shell's status for a program ended by SIGINT.
[[noreturn]] void end_on_interrupt() {
  discard_demo_files();
  std::_Exit(130);
}

}  // namespace

int main(int argc, char**) {
  common::use_utf8_console();
  if (argc > 1) {
    print_line("Aufruf: valorant_zelvo_demo");
    return 2;
  }
  // Before the emulator's threads start, so that only the waiting thread takes the signals.
  valorant_zelvo_app::on_interrupt(&end_on_interrupt);
  std::unique_ptr<demo_session> demo;
  try {
    print_line("Demo-Modus: erzeuge Beispielwelt...");
    demo = demo_session::start(common::settings_from_environment());
    active_demo = demo.get();
    print_line("Demo-Modus: Dienste laufen unter " + demo->services_base());
  } catch (const std::exception& e) {
    print_line(std::string("Demo-Modus konnte nicht gestartet werden: ") + e.what());
    return 1;
  }
  return valorant_zelvo_app::run_program({.before_exit = &discard_demo_files});
}
