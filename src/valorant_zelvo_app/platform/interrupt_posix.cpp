#include <pthread.h>
#include <signal.h>

#include <thread>

#include "valorant_zelvo_app/platform/interrupt.h"

namespace valorant_zelvo_app {

void on_interrupt(void (*handler)()) {
  // Blocked here, the signals are inherited blocked by every later thread and are taken only by
  // the waiting thread, which may then run ordinary code (not just async-signal-safe calls).
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, handler] {
    int received = 0;
    sigwait(&signals, &received);
    handler();
  }).detach();
}

}  // namespace valorant_zelvo_app
