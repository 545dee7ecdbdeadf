#pragma once
// The console of the command-line programs: UTF-8 text in and out on every system.
// Platform pieces live in console_posix.cpp / console_win32.cpp.

#include <string>
#include <vector>

namespace common {

// Makes the console show and read UTF-8, so German texts with umlauts and dashes print as
// written. On Windows it switches the console's output and input code pages to UTF-8 (the
// default OEM code page would garble every umlaut); elsewhere terminals already speak UTF-8 and
// nothing changes. Call once at the start of main. Never throws; without a console (output
// redirected to a file or a pipe) the bytes are written unchanged anyway.
void use_utf8_console();

// The command-line arguments (argv[1..]) as UTF-8. On Windows they are read again from the
// system's wide-character command line, since argv holds them in the ANSI code page, where a
// path with a character outside it is already lost; elsewhere argv is taken as it is.
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace common
