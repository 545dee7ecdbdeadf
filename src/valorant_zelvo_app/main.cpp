// valorant_zelvo_app: serves the pages on a free local port, opens the start page in the
// player's browser and then only waits; the pages call the operations over the bridge. The
// program ends when a page's bridge connection closes.
//
//   valorant_zelvo_app          the normal program
//   valorant_zelvo_app --demo   the same against a generated demo world (no game needed)
//
// ZELVO_NO_BROWSER=1 leaves the browser closed (the page address, with the bridge's secret of
// this start, is printed either way).
// ZELVO_FIRST_PORT=N starts the port search at N instead of 8931 (tests that run the program
// side by side with another copy of it).

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "common/console.h"
#include "common/paths.h"
#include "demo/demo.h"
#include "valorant_zelvo_app/app_server.h"
#include "valorant_zelvo_app/coach_loader.h"
#include "valorant_zelvo_app/console.h"
#include "valorant_zelvo_app/platform/browser.h"
#include "valorant_zelvo_app/platform/interrupt.h"
#include "valorant_zelvo_app/port.h"
#include "valorant_zelvo_app/resources.h"

namespace {

using namespace valorant_zelvo_app;
using demo::demo_session;

// The demo session, when there is one: its files go with the program.
std::atomic<demo_session*> active_demo{nullptr};

[[noreturn]] void end_on_close() {
  print_line("Browser-Fenster geschlossen. Beende die App...");
  if (demo_session* demo = active_demo.load()) demo->discard_files();
  // At once and without clean-up: other pages or calls may still be running.
  std::_Exit(0);
}

// Ctrl+C in the console: the demo's temporary folder (world, home, lockfile) must not stay
// behind. 130 is the shell's status for a program ended by SIGINT.
[[noreturn]] void end_on_interrupt() {
  if (demo_session* demo = active_demo.load()) demo->discard_files();
  std::_Exit(130);
}

uint16_t first_port() {
  std::string v = common::env_or_empty("ZELVO_FIRST_PORT");
  try {
    int port = v.empty() ? 0 : std::stoi(v);
    if (port > 0 && port < 65536) return static_cast<uint16_t>(port);
  } catch (...) {
    // Not a number: the normal range.
  }
  return FIRST_PORT;
}

bool browser_disabled() {
  std::string v = common::env_or_empty("ZELVO_NO_BROWSER");
  return !v.empty() && v != "0";
}

}  // namespace

int main(int argc, char** argv) {
  common::use_utf8_console();
  std::unique_ptr<demo_session> demo;
  if (argc > 1) {
    if (argc == 2 && std::string(argv[1]) == "--demo") {
      on_interrupt(&end_on_interrupt);
      try {
        print_line("Demo-Modus: erzeuge Beispielwelt...");
        demo = demo_session::start();
        active_demo = demo.get();
        print_line("Demo-Modus: Dienste laufen unter " + demo->services_base());
      } catch (const std::exception& e) {
        print_line(std::string("Demo-Modus konnte nicht gestartet werden: ") + e.what());
        return 1;
      }
    } else {
      print_line("Aufruf: valorant_zelvo_app [--demo]");
      return 2;
    }
  }

  const coach_module& coach = app_coach();
  if (!coach.loaded()) print_line("[Coach] Modul nicht geladen: " + coach.load_error);

  app_server_options options;
  options.web_root = web_dir();
  options.port = first_port();
  options.port_tries = PORT_TRIES;
  options.on_bridge_closed = [] { end_on_close(); };
  std::unique_ptr<app_server> server;
  try {
    server = std::make_unique<app_server>(options);
    server->start();
  } catch (const std::exception& e) {
    print_line(std::string("Server konnte nicht gestartet werden: ") + e.what());
    print_prompt("Enter zum Beenden...");
    std::string ignored;
    std::getline(std::cin, ignored);
    return 0;
  }

  // The address carries the bridge's secret; it is printed here and handed to the browser, and
  // nowhere else.
  const std::string page = page_address(server->port(), server->bridge_secret());
  if (!browser_disabled()) {
    try {
      platform::open_in_browser(page);
    } catch (const std::exception& e) {
      print_line(std::string("Browser konnte nicht automatisch geoeffnet werden (") + e.what() +
                 ").");
      print_line("Bitte manuell im Browser oeffnen: " + page);
    }
  }
  print_line("Server laeuft. Falls sich kein Browser geoeffnet hat, manuell aufrufen: " + page);

  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
