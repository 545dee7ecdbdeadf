/*
 * Checks the port search against real sockets: a test occupies loopback ports with listeners, then
 * compares the answer of `find_free_port` with what must be left. Since other programs may own the
 * ports, tests try alternative ranges or skip instead of failing.
 */
#include "valorant_zelvo_app/port.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <optional>

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using valorant_zelvo_app::find_free_port;

// A listener holding a port of 127.0.0.1, or nothing when the port is in use already.
std::optional<tcp::acceptor> hold(asio::io_context& ioc, uint16_t port) {
  tcp::acceptor a(ioc);
  boost::system::error_code ec;
  a.open(tcp::v4(), ec);
  if (!ec) a.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), ec);
  if (!ec) a.listen(1, ec);
  if (ec) return std::nullopt;
  // The caller now owns the listener; the port stays taken until the returned acceptor is
  // destroyed.
  return a;
}

// The probing listener is a temporary and closes before the return, so the port is available again
// afterwards.
bool is_free(asio::io_context& ioc, uint16_t port) { return hold(ioc, port).has_value(); }

TEST(FindFreePort, TakesTheNextPortWhenTheFirstIsTaken) {
  asio::io_context ioc;
  // Away from the real range, which DefaultRangeStartsAt8931 checks at the same time when the
  // tests run in parallel.
  for (uint16_t start : {uint16_t{18931}, uint16_t{28931}}) {
    auto first = hold(ioc, start);
    // Both ports are needed: with 18931 held, the expected answer is 18932.
    if (!first || !is_free(ioc, start + 1)) continue;
    EXPECT_EQ(find_free_port(start, 30), start + 1);
    // Closes the listener, so the same search must now return its start.
    first.reset();
    EXPECT_EQ(find_free_port(start, 30), start);
    return;
  }
  GTEST_SKIP() << "no pair of free ports found";
}

TEST(FindFreePort, DefaultRangeStartsAt8931) {
  asio::io_context ioc;
  if (!is_free(ioc, 8931)) GTEST_SKIP() << "8931 is in use on this machine";
  EXPECT_EQ(find_free_port(), 8931);
}

TEST(FindFreePort, AllTakenGivesTheStart) {
  asio::io_context ioc;
  for (uint16_t start : {uint16_t{38931}, uint16_t{48931}}) {
    std::vector<tcp::acceptor> held;
    for (uint16_t p = start; p < start + 3; ++p) {
      if (auto a = hold(ioc, p)) held.push_back(std::move(*a));
    }
    // A partly held range proves nothing, so the next start is tried.
    if (held.size() != 3) continue;
    EXPECT_EQ(find_free_port(start, 3), start);
    return;
  }
  GTEST_SKIP() << "no three free ports found";
}

}  // namespace
