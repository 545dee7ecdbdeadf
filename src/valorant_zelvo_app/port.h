#pragma once
// The choice of the local server's port.

#include <cstdint>

namespace valorant_zelvo_app {

inline constexpr uint16_t FIRST_PORT = 8931;
inline constexpr int PORT_TRIES = 30;

// The first port of start, start+1, ..., start+tries-1 to which an IPv4 TCP socket can be bound
// on the address of "localhost", and where the system has IPv6 also one to [::1] (the server
// listens there too); the test sockets are closed again before returning. When no port
// of the range binds (or "localhost" has no IPv4 address), `start` itself. Never throws.
uint16_t find_free_port(uint16_t start = FIRST_PORT, int tries = PORT_TRIES);

}  // namespace valorant_zelvo_app
