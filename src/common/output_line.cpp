#include "common/output_line.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace common {

namespace {

std::mutex& console_mutex() {
  static std::mutex m;
  return m;
}

// One fwrite of the whole text under the lock: the C stream is also what std::cout writes
// through (synchronised with stdio), so lines of both keep their order.
void write_out(std::string_view text) {
  std::lock_guard lock(console_mutex());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void print_line(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  text += line;
  text += '\n';
  write_out(text);
}

void print_prompt(std::string_view text) { write_out(text); }

}  // namespace common
