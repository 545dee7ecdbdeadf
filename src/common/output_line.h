#pragma once
// The one locked output line: library code writes to the console only through print_line (or a
// progress callback), so lines written from several threads at once never break into one
// another.

#include <functional>
#include <string_view>

namespace common {

// Writes `line` and a line break to standard output and flushes at once, so that the line shows
// while a long operation is still running. Safe from any thread: a line is never split by
// another thread's line. A text of several lines written in one call stays together as well.
void print_line(std::string_view line);

// Writes `text` without a line break and flushes (a prompt). Locked like print_line.
void print_prompt(std::string_view text);

// Where a function writes its warning and diagnostic lines: one call per line (or per block of
// lines that must stay together), without the last line break. Library functions default to
// print_line; tests pass a writer that collects the lines. A writer does not throw: the functions
// that take one promise not to.
using line_writer = std::function<void(std::string_view)>;

}  // namespace common
