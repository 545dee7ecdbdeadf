// zelvo_analytics [path]: prints the key figures of every player of one match-details document.

#include <iostream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/settings.h"

#include "zelvo_analytics/cli.h"

int main(int argc, char** argv) {
  common::use_utf8_console();
  common::use_settings(common::settings_from_environment());
  // The path as UTF-8 (on Windows argv holds it in the ANSI code page).
  const std::vector<std::string> args = common::utf8_arguments(argc, argv);
  std::vector<const char*> utf8_argv{argv[0]};
  for (const std::string& a : args) utf8_argv.push_back(a.c_str());
  return zelvo_analytics::run_cli(static_cast<int>(utf8_argv.size()), utf8_argv.data(), std::cout,
                                  std::cerr);
}
