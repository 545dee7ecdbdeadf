/*
 * Runs real servers on loopback ports and talks to them through a test client, with echo() as the
 * handler, so an answer shows what the server passed on. The tests cover connection reuse, TLS,
 * failing, delayed and dropped answers, stopping, the Host check and a port already taken. The
 * last test needs no server: it calls the query, path and header functions directly. Servers
 * started with default options get an ephemeral port, so base() must be called after start().
 */
#include "net/http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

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

std::string base(const http_server& s) {
  return std::string(s.is_tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(s.port());
}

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

TEST(http_server, speaks_tls_with_a_self_signed_identity) {
  server_options opts;
  opts.tls = make_self_signed_identity("127.0.0.1");
  EXPECT_NE(opts.tls->certificate_pem.find("BEGIN CERTIFICATE"), std::string::npos);
  http_server server(opts, echo);
  server.start();
  test_client c;
  auto r = c.get(base(server) + "/secure");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "GET /secure q= body=");
  auto again = c.get(base(server) + "/secure");
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.new_connections, 0);

  // Plain HTTP sent to the TLS port may fail in transport or get some other status; what must not
  // happen is a normal 200 answer.
  auto plain = c.get("http://127.0.0.1:" + std::to_string(server.port()) + "/secure");
  EXPECT_FALSE(plain.ok && plain.status == 200);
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
