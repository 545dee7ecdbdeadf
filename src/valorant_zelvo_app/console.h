#pragma once
// Lines for the player's console window.

#include <string_view>

namespace valorant_zelvo_app {

// Writes `line` and a line break to standard output and flushes at once, so that the line shows
// while a long operation is still running. Safe from any thread: a line is never split by
// another thread's line.
void print_line(std::string_view line);

// Writes `text` without a line break and flushes (a prompt).
void print_prompt(std::string_view text);

}  // namespace valorant_zelvo_app
