#include "valorant_zelvo_app/platform/browser.h"

#include <stdexcept>

#include "common/paths.h"
#include "common/settings.h"
#include "common/text.h"

namespace valorant_zelvo_app::platform {

bool is_web_address(std::string_view url) {
  std::string head = common::to_lower_ascii(url.substr(0, 8));
  return common::starts_with(head, "http://") || common::starts_with(head, "https://");
}

void open_in_browser(const std::string& url) {
  // Checked here as well as by the callers: whatever else reaches this function, a file:, shell
  // or custom-scheme address is never handed to the system.
  if (!is_web_address(url)) throw std::invalid_argument("nur http- und https-Adressen");
  const std::filesystem::path& program = common::current_settings().browser;
  if (!program.empty()) {
    run_browser_program(common::path_to_utf8(program), url);
  } else {
    open_with_system_browser(url);
  }
}

}  // namespace valorant_zelvo_app::platform
