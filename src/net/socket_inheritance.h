#pragma once
// For the servers (net's and the emulator's TLS front): keeping their sockets out of the programs
// the process starts. A
// browser launcher or a dialog that inherited the listener would keep the port taken after the
// server has ended. Platform pieces in socket_inheritance_posix.cpp / socket_inheritance_win32.cpp.

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace net::detail {

// Marks the socket close-on-exec (POSIX) or not inheritable (Windows). Returns the system's
// failure, if any; the socket stays usable either way.
boost::system::error_code keep_from_children(boost::asio::ip::tcp::socket& socket);
boost::system::error_code keep_from_children(boost::asio::ip::tcp::acceptor& acceptor);

}  // namespace net::detail
