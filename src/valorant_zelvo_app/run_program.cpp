#include "valorant_zelvo_app/run_program.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "common/output_line.h"
#include "common/settings.h"
#include "valorant_zelvo_app/app_server.h"
#include "valorant_zelvo_app/coach_loader.h"
#include "valorant_zelvo_app/platform/browser.h"
#include "valorant_zelvo_app/port.h"
#include "valorant_zelvo_app/resources.h"

namespace valorant_zelvo_app {

using common::print_line;
using common::print_prompt;

int run_program(program_options program) {
  const coach_module& coach = app_coach();
  if (!coach.loaded()) print_line("[Coach] Modul nicht geladen: " + coach.load_error);

  app_server_options options;
  options.web_root = web_dir();
  const common::settings& settings = common::current_settings();
  options.port = settings.first_port.value_or(FIRST_PORT);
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
  if (settings.open_browser) {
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
