/*
 * Leaves the terminal alone and passes on the arguments unchanged, without the program name.
 */
#include "common/console.h"

namespace common {

void use_utf8_console() {}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

}  // namespace common
