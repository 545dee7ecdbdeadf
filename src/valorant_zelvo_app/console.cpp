/*
 * Writes text to standard output under one process-wide lock, flushing each time.
 */
#include "valorant_zelvo_app/console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace valorant_zelvo_app {

namespace {

std::mutex& console_mutex() {
  static std::mutex m;
  return m;
}

void write_out(std::string_view text) {
  std::lock_guard lock(console_mutex());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void print_line(std::string_view line) {
  // Joining the break first lets line and break go out under one lock.
  std::string text(line);
  text += '\n';
  write_out(text);
}

void print_prompt(std::string_view text) { write_out(text); }

}  // namespace valorant_zelvo_app
