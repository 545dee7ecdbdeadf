#pragma once
// The emulator's HTTPS: a TLS front on 127.0.0.1 for a plain net::http_server on this machine.
// Every accepted connection is decrypted after its handshake and its bytes relayed both ways to
// the plain server's port, so the local client API keeps the plain server's whole behaviour
// (keep-alive, delays, dropped connections, time-outs) while net itself links no TLS.
//
// A connection ends as soon as either side ends: when the plain server closes (an answer with
// "Connection: close", a dropped connection, its idle time-out), the client's socket is closed
// at once, without a TLS close_notify, as a server that vanished would leave it.
//
// Threading: the relays run on the listener's own thread; start() and stop() from one thread.

#include <cstdint>
#include <memory>

#include "emulator/tls_identity.h"

namespace emulator {

class tls_listener {
 public:
  // Serves `identity` on 127.0.0.1:`port` (0: an ephemeral port) and relays to
  // 127.0.0.1:`backend_port`.
  tls_listener(tls_identity identity, uint16_t backend_port, uint16_t port = 0);
  ~tls_listener();  // stop()
  tls_listener(const tls_listener&) = delete;
  tls_listener& operator=(const tls_listener&) = delete;

  // Binds, listens and starts the thread. Throws std::runtime_error when the identity is
  // unusable, the port cannot be bound, or the listener was started before.
  void start();
  // Closes the listener and every relayed connection and joins the thread. Idempotent; never
  // throws.
  void stop();

  // The bound port (after start()).
  uint16_t port() const;

  struct impl;

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace emulator
