#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <limits>
#include <stdexcept>

#include "valorant_zelvo_app/bridge_secret.h"

namespace valorant_zelvo_app {

void system_random_bytes(unsigned char* out, std::size_t size) {
  // The system-preferred generator of CNG (no algorithm handle to open or keep).
  if (size > std::numeric_limits<ULONG>::max() ||
      !BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, static_cast<ULONG>(size),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    throw std::runtime_error("kein Zufallsgenerator für das Sitzungsgeheimnis verfügbar");
  }
}

}  // namespace valorant_zelvo_app
