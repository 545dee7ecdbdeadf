#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "valorant_zelvo_app/bridge_secret.h"

namespace valorant_zelvo_app {

void system_random_bytes(unsigned char* out, std::size_t size) {
  // The kernel's generator: it blocks only until it is seeded at boot, and a signal may cut a
  // call short, so the rest is asked for again.
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ::getrandom(out + filled, size - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("kein Zufallsgenerator für das Sitzungsgeheimnis verfügbar");
    }
    filled += static_cast<std::size_t>(n);
  }
}

}  // namespace valorant_zelvo_app
