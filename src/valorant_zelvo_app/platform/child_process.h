#pragma once
// Starting helper programs (zenity, xdg-open) directly, without a shell, so that no path or
// address the pages hand over is ever interpreted by one. POSIX only (child_process_posix.cpp,
// which needs posix_spawn_file_actions_addclosefrom_np: glibc 2.34 or later); the Windows pieces
// use the system's own interfaces instead, and start nothing with inherited handles.
//
// A started program gets standard input (and error, for run_and_capture) on /dev/null and no
// other descriptor of this process beyond 0, 1 and 2: a browser that outlives the program must
// not hold the server's listener (and with it the port) or any other file of ours.

#include <string>
#include <vector>

namespace valorant_zelvo_app::platform {

struct child_result {
  int exit_code = -1;  // the program's exit status; -1 when it ended by a signal
  std::string out;     // everything it wrote to standard output
};

// Runs argv[0] (looked up in PATH) with the arguments `argv`, standard input and error on
// /dev/null, collects its standard output and waits for its end. Throws std::runtime_error when
// the program cannot be started.
child_result run_and_capture(const std::vector<std::string>& argv);

// Starts argv[0] (looked up in PATH) with `argv` and returns without waiting; the child is
// reaped in the background. Throws std::runtime_error when the program cannot be started.
void start_detached(const std::vector<std::string>& argv);

}  // namespace valorant_zelvo_app::platform
