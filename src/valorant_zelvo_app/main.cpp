// valorant_zelvo_app: serves the pages on a free local port, opens the start page in the
// player's browser and then only waits; the pages call the operations over the bridge. The
// program ends when a page's bridge connection closes (run_program.h).
//
// The settings come from the environment, read once here (common/settings.h):
// ZELVO_NO_BROWSER=1 leaves the browser closed (the page address, with the bridge's secret of
// this start, is printed either way).
// ZELVO_FIRST_PORT=N starts the port search at N instead of 8931 (tests that run the program
// side by side with another copy of it).
//
// The demo against a generated world is a program of its own, valorant_zelvo_demo
// (src/demo/main.cpp), so this one carries no emulator; `--demo` only says where it is.

#include <string>

#include "common/console.h"
#include "common/output_line.h"
#include "common/settings.h"
#include "valorant_zelvo_app/run_program.h"

int main(int argc, char** argv) {
  common::use_utf8_console();
  common::use_settings(common::settings_from_environment());
  using common::print_line;
  if (argc > 1) {
    if (argc == 2 && std::string(argv[1]) == "--demo") {
      print_line(
          "Der Demo-Modus ist ein eigenes Programm: valorant_zelvo_demo (im Build-Ordner neben "
          "valorant_zelvo_app; bash scripts/run.sh startet es, wenn kein Riot Client laeuft).");
    } else {
      print_line("Aufruf: valorant_zelvo_app");
    }
    return 2;
  }
  return valorant_zelvo_app::run_program({});
}
