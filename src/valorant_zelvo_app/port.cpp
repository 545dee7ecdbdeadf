#include "valorant_zelvo_app/port.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>

#include <string>

namespace valorant_zelvo_app {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The server listens on [::1] too where there is IPv6 (see app_server.h): a port another
// program holds there counts as taken. A system without IPv6 has nothing to hold.
bool can_bind_ipv6_loopback(asio::io_context& ioc, uint16_t port) {
  boost::system::error_code ec;
  tcp::socket socket(ioc);
  socket.open(tcp::v6(), ec);
  if (ec) return ec == asio::error::address_family_not_supported;
  socket.set_option(asio::ip::v6_only(true), ec);
  socket.bind({asio::ip::address_v6::loopback(), port}, ec);
  boost::system::error_code ignored;
  socket.close(ignored);
  return !ec || ec == boost::system::errc::address_not_available;
}

// Binds a fresh socket without SO_REUSEADDR, as the server's own listener will be bound: a port
// still held by another listener must count as taken.
bool can_bind(asio::io_context& ioc, uint16_t port) {
  boost::system::error_code ec;
  tcp::resolver resolver(ioc);
  auto results = resolver.resolve(tcp::v4(), "localhost", std::to_string(port),
                                  tcp::resolver::numeric_service, ec);
  if (ec || results.empty()) return false;
  tcp::socket socket(ioc);
  socket.open(tcp::v4(), ec);
  if (ec) return false;
  socket.bind(results.begin()->endpoint(), ec);
  boost::system::error_code ignored;
  socket.close(ignored);
  return !ec && can_bind_ipv6_loopback(ioc, port);
}

}  // namespace

uint16_t find_free_port(uint16_t start, int tries) {
  try {
    asio::io_context ioc;
    for (int i = 0; i < tries; ++i) {
      int port = start + i;
      if (port > 65535) break;
      if (can_bind(ioc, static_cast<uint16_t>(port))) return static_cast<uint16_t>(port);
    }
  } catch (...) {
    // No port could be tested at all; the server's own bind will report the real problem.
  }
  return start;
}

}  // namespace valorant_zelvo_app
