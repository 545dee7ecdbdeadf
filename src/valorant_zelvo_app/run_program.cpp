#include "valorant_zelvo_app/run_program.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "common/output_line.h"
#include "common/paths.h"
#include "valorant_zelvo_app/app_server.h"
#include "valorant_zelvo_app/coach_loader.h"
#include "valorant_zelvo_app/platform/browser.h"
#include "valorant_zelvo_app/port.h"
#include "valorant_zelvo_app/resources.h"

namespace valorant_zelvo_app {

using common::print_line;
using common::print_prompt;

namespace {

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

int run_program(program_options program) {
  const coach_module& coach = app_coach();
  if (!coach.loaded()) print_line("[Coach] Modul nicht geladen: " + coach.load_error);

  app_server_options options;
  options.web_root = web_dir();
  options.port = first_port();
  options.port_tries = PORT_TRIES;
  options.on_bridge_closed = [before_exit = std::move(program.before_exit)] {
    print_line("Browser-Fenster geschlossen. Beende die App...");
    if (before_exit) before_exit();
    // At once and without clean-up: other pages or calls may still be running.
    std::_Exit(0);
  };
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

}  // namespace valorant_zelvo_app
