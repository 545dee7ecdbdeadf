#pragma once
// The range of the local server's port: the first port from FIRST_PORT on (PORT_TRIES ports in
// rising order) on which the server's listeners bind is the page's port. The server binds its
// listeners while it searches (app_server_options::port / port_tries, net/http_server.h), so a
// port found free is never lost to another program starting at the same moment. With every
// port taken, starting fails on FIRST_PORT's failure.

#include <cstdint>

namespace valorant_zelvo_app {

inline constexpr uint16_t FIRST_PORT = 8931;
inline constexpr int PORT_TRIES = 30;

}  // namespace valorant_zelvo_app
