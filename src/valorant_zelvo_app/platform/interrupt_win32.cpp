#include <windows.h>

#include "valorant_zelvo_app/platform/interrupt.h"

namespace valorant_zelvo_app {

namespace {

void (*interrupt_handler)() = nullptr;

// Console control handlers already run on a thread of their own.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (interrupt_handler) interrupt_handler();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void on_interrupt(void (*handler)()) {
  interrupt_handler = handler;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace valorant_zelvo_app
