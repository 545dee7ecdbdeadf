// The default browser on Linux and other POSIX systems: xdg-open, started without a shell.

#include <stdexcept>

#include "valorant_zelvo_app/platform/browser.h"
#include "valorant_zelvo_app/platform/child_process.h"

namespace valorant_zelvo_app::platform {

void open_with_system_browser(const std::string& url) {
  // xdg-open may stay until the browser window closes, so it is not waited for.
  start_detached({"xdg-open", url});
}

void run_browser_program(const std::string& program, const std::string& url) {
  child_result r = run_and_capture({program, url});
  if (r.exit_code != 0) {
    throw std::runtime_error(program + " endete mit Status " + std::to_string(r.exit_code));
  }
}

}  // namespace valorant_zelvo_app::platform
