#pragma once
// What happens when the user interrupts the program in its console (Ctrl+C, or the window or
// session closing). Platform pieces live in interrupt_posix.cpp / interrupt_win32.cpp.

namespace valorant_zelvo_app {

// From now on an interrupt (SIGINT/SIGTERM; Ctrl+C, Ctrl+Break or console close on Windows)
// calls `handler` once on a thread of its own; the handler is expected to end the process.
// Call before any other thread starts, so the signals reach only that thread. Call once.
void on_interrupt(void (*handler)());

}  // namespace valorant_zelvo_app
