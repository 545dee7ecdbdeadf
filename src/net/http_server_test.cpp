#include "net/http_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/net_test_client.h"

namespace net {
namespace {

using testing::test_client;

// Echoes what it received, and bends the answer by the request path.
http_response echo(const http_request& req) {
  // Leaves the handler as an exception, which the server has to turn into a 500 answer carrying
  // this text.
  if (req.path() == "/throw") throw std::runtime_error("boom");
  if (req.path() == "/drop") {
    http_response r;
    r.drop_connection = true;
    return r;
  }
  http_response r = http_response::text(req.path() == "/teapot" ? 418 : 200,
                                        req.method + " " + std::string(req.path()) +
                                            " q=" + std::string(req.query()) + " body=" + req.body);
  // Asked for in lower case while the test sends "X-Probe", so the echo also depends on the lookup
  // ignoring case.
  if (const std::string* h = req.header("x-probe")) r.headers.emplace_back("X-Echo", *h);
  // The handler returns at once; the server's timer does the waiting, so no server thread is held
  // for the 300 ms.
  if (req.path() == "/slow") r.delay = std::chrono::milliseconds(300);
  return r;
}

std::string base(const http_server& s) { return "http://127.0.0.1:" + std::to_string(s.port()); }

TEST(http_server, answers_requests_on_one_kept_alive_connection) {
  http_server server({}, echo);
  server.start();
  ASSERT_NE(server.port(), 0);
  test_client c;

  auto r1 = c.fetch("GET", base(server) + "/a/b?x=1&y=%20", {{"X-Probe", "v1"}});
  ASSERT_TRUE(r1.ok) << r1.error;
  EXPECT_EQ(r1.status, 200);
  // The "%20" is still encoded here because query() hands out the raw text.
  EXPECT_EQ(r1.body, "GET /a/b q=x=1&y=%20 body=");
  ASSERT_NE(r1.header("x-echo"), nullptr);
  EXPECT_EQ(*r1.header("x-echo"), "v1");
  EXPECT_EQ(r1.new_connections, 1);

  auto r2 = c.fetch("POST", base(server) + "/teapot", {}, std::string("{}"));
  ASSERT_TRUE(r2.ok) << r2.error;
  EXPECT_EQ(r2.status, 418);
  EXPECT_EQ(r2.body, "POST /teapot q= body={}");
  // Zero new connections shows that the server went back to reading on the first connection after
  // its answer.
  EXPECT_EQ(r2.new_connections, 0) << "the keep-alive connection was not reused";
}

TEST(http_server, handler_failures_delays_and_drops) {
  http_server server({}, echo);
  server.start();
  test_client c;

  auto failed = c.get(base(server) + "/throw");
  ASSERT_TRUE(failed.ok);
  EXPECT_EQ(failed.status, 500);
  EXPECT_NE(failed.body.find("boom"), std::string::npos);

  auto dropped = c.get(base(server) + "/drop");
  EXPECT_FALSE(dropped.ok);

  // While one connection waits out its delay, another is answered.
  std::atomic<bool> slow_done{false};
  std::thread slow([&] {
    test_client c2;
    auto r = c2.get(base(server) + "/slow");
    EXPECT_TRUE(r.ok && r.status == 200);
    slow_done = true;
  });
  // Gives the slow request time to arrive, yet stays well within its 300 ms delay, so the fast one
  // is sent while the other is pending.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto fast = c.get(base(server) + "/fast");
  // A failed EXPECT carries on to the join below; an ASSERT would return here and destroy a thread
  // that is still joinable, which ends the program.
  EXPECT_TRUE(fast.ok);
  EXPECT_FALSE(slow_done.load()) << "the quick answer waited for the delayed one";
  slow.join();
  EXPECT_TRUE(slow_done.load());
}

TEST(http_server, stop_closes_open_connections_and_the_listener) {
  auto server = std::make_unique<http_server>(server_options{}, echo);
  server->start();
  std::string url = base(*server) + "/x";
  test_client c;
  ASSERT_TRUE(c.get(url).ok);  // leaves an idle keep-alive connection open
  // Joins the server's threads and destroys the sessions with their sockets, so the idle
  // connection is gone when the call returns.
  server->stop();
  server->stop();  // idempotent
  auto after = c.get(url);
  EXPECT_FALSE(after.ok);
  // The destructor calls stop() once more, on a server that is already stopped.
  server.reset();
}

TEST(http_server, refuses_foreign_host_names_when_asked) {
  server_options opts;
  opts.require_local_host = true;
  http_server server(opts, echo);
  server.start();
  test_client c;
  EXPECT_EQ(c.get(base(server) + "/x").status, 200);
  EXPECT_EQ(c.get("http://localhost:" + std::to_string(server.port()) + "/x").status, 200);
  EXPECT_EQ(c.get(base(server) + "/x", {{"Host", "evil.example:80"}}).status, 403);
}

TEST(http_server, a_taken_port_is_a_start_failure) {
  http_server first({}, echo);
  first.start();
  server_options opts;
  // Read after first.start(): before it the port would be 0, and the second server would get a
  // free port of its own.
  opts.port = first.port();
  http_server second(opts, echo);
  EXPECT_THROW(second.start(), std::runtime_error);
}

// A range of ports: taken ones are skipped, the listener is held from the search on, and with
// every port taken the failure names the range's first port. The test finds its own free ports
// (any other program may hold some) by letting ephemeral servers pick them.
TEST(http_server, a_port_range_takes_the_first_port_that_binds) {
  std::vector<std::unique_ptr<http_server>> holders;
  for (int i = 0; i < 3; ++i) {
    holders.push_back(std::make_unique<http_server>(server_options{}, echo));
    holders.back()->start();
  }
  // Three taken ports as the start of a range, wherever the system put them.
  const uint16_t taken = holders[0]->port();
  server_options opts;
  opts.port = taken;
  opts.port_tries = 1;
  http_server none(opts, echo);
  try {
    none.start();
    ADD_FAILURE() << "bound a taken port";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(taken) + ": "),
              std::string::npos)
        << e.what();
  }
  // From a taken port on, the first port after it that binds.
  opts.port_tries = 30;
  http_server next(opts, echo);
  next.start();
  EXPECT_GT(next.port(), taken);
  EXPECT_LT(next.port(), taken + 30);
  test_client c;
  EXPECT_EQ(c.get(base(next) + "/x").status, 200);
  // Two servers searching the same range never share a port.
  http_server after(opts, echo);
  after.start();
  EXPECT_NE(after.port(), next.port());
  EXPECT_GT(after.port(), taken);
}

// Every socket of the server is close-on-exec: its listener and its accepted connections (a
// program started meanwhile must not keep the port open).
TEST(http_server, its_sockets_are_close_on_exec) {
  http_server server({}, echo);
  server.start();
  test_client c;
  ASSERT_TRUE(c.get(base(server) + "/x").ok);  // leaves an accepted connection open
  int ours = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::stoi(entry.path().filename().string());
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
    uint16_t port = 0;
    if (addr.ss_family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    if (port != server.port()) continue;
    ++ours;
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
  }
  EXPECT_GE(ours, 2);  // the listener and the connection
}

// Connections beyond the cap close the ones that have waited longest for a request; a new
// client is answered although the cap is held by connections that never send anything.
TEST(http_server, held_connections_beyond_the_cap_do_not_keep_a_client_out) {
  server_options opts;
  opts.max_connections = 4;
  http_server server(opts, echo);
  server.start();
  boost::asio::io_context ioc;
  std::vector<boost::asio::ip::tcp::socket> held;
  for (int i = 0; i < 20; ++i) {
    held.emplace_back(ioc);
    held.back().connect({boost::asio::ip::make_address_v4("127.0.0.1"), server.port()});
    boost::asio::write(held.back(), boost::asio::buffer(std::string("GET /x HTTP/1.1\r\nHo")));
  }
  test_client c;
  auto r = c.get(base(server) + "/answered");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "GET /answered q= body=");
  // The oldest held connections were closed by the server.
  held.front().non_blocking(false);
  char byte;
  boost::system::error_code ec;
  held.front().read_some(boost::asio::buffer(&byte, 1), ec);
  EXPECT_TRUE(ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset)
      << ec.message();
}

// A server out of descriptors (its limit lowered in a child process, with connections held that
// never send a request) gives the longest-waiting connection's descriptor back after a failed
// accept, instead of failing the same accept again and again: a new client is answered.
TEST(http_server, out_of_descriptors_it_still_answers_a_new_client) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime needs descriptors of its own (it probes memory through a pipe) and
  // reports false findings without them.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    int open_now = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      ++open_now;
    }
    // Room for the server's own descriptors (epoll, its wake-up, listeners) and a few
    // connections, far fewer than the connections held below.
    rlimit tight{static_cast<rlim_t>(open_now + 12), static_cast<rlim_t>(open_now + 12)};
    ::setrlimit(RLIMIT_NOFILE, &tight);
    server_options opts;
    opts.max_connections = 1000;  // the descriptors run out first
    http_server server(opts, echo);
    server.start();
    uint16_t port = server.port();
    if (::write(ready[1], &port, sizeof port) != sizeof port) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  uint16_t port = 0;
  ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  ::close(ready[0]);
  boost::asio::io_context ioc;
  std::vector<boost::asio::ip::tcp::socket> held;
  for (int i = 0; i < 24; ++i) {
    held.emplace_back(ioc);
    held.back().connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
    boost::asio::write(held.back(), boost::asio::buffer(std::string("GET /x HTTP/1.1\r\nHo")));
  }
  test_client c;
  auto r = c.fetch("GET", "http://127.0.0.1:" + std::to_string(port) + "/answered", {},
                   std::nullopt, 30000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "GET /answered q= body=");
}

// The table covers a bare name, a missing one, an empty query, "+" as a blank and broken percent
// sequences, which must come through unchanged.
TEST(http_message, query_members_are_decoded) {
  struct {
    const char* query;
    const char* key;
    bool found;
    const char* value;
  } cases[] = {
      {"language=de-DE&isPlayableCharacter=true", "language", true, "de-DE"},
      {"language=de-DE&isPlayableCharacter=true", "isPlayableCharacter", true, "true"},
      {"a=1", "b", false, ""},
      {"query=Ze%20lvo+x", "query", true, "Ze lvo x"},
      {"flag&x=2", "flag", true, ""},
      {"x=%zz%4", "x", true, "%zz%4"},
      {"", "x", false, ""},
  };
  for (const auto& c : cases) {
    auto v = query_param(c.query, c.key);
    EXPECT_EQ(v.found, c.found) << c.query << " " << c.key;
    EXPECT_EQ(v.value, c.value) << c.query << " " << c.key;
  }
  http_request req;
  req.target = "/p/q?x=1?y";
  req.headers = {{"Content-Type", "a"}};
  EXPECT_EQ(req.path(), "/p/q");
  // The cut is at the first "?", so the second one belongs to the query.
  EXPECT_EQ(req.query(), "x=1?y");
  ASSERT_NE(req.header("content-type"), nullptr);
  EXPECT_EQ(req.header("missing"), nullptr);
}

}  // namespace
}  // namespace net
