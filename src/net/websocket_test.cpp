#include "net/websocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "net/http_server.h"
#include "support/net_test_client.h"
#include "support/websocket_test_client.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::websocket_test_client;

// A server whose /ws endpoint echoes each message twice ("a" → "a", then "a!") and counts the
// connections that ended; any other path is refused with 404.
struct echo_server {
  // The counter, mutex and condition variable are declared before `server` because its handlers
  // use them: members are built in this order and destroyed in reverse, so the server goes first.
  std::atomic<int> closed{0};
  std::mutex mutex;
  std::condition_variable changed;
  http_server server;

  explicit echo_server(std::size_t limit = 1024, bool local_host = true)
      : server(options(limit, local_host), [](const http_request& req) {
          return http_response::text(200, "plain " + std::string(req.path()));
        }) {
    server.start();
  }

  server_options options(std::size_t limit, bool local_host) {
    server_options o;
    o.require_local_host = local_host;
    o.websocket = [this, limit](const http_request& req) {
      if (req.path() != "/ws") return websocket_decision::refuse(http_response::text(404, "no\n"));
      websocket_handlers h;
      h.message_limit = limit;
      h.on_message = [](const websocket_ptr& c, std::string text) {
        c->send_text(text);
        // From another thread as well: sending is allowed from anywhere.
        std::thread([c, text] { c->send_text(text + "!"); }).join();
        if (text == "bye") c->close();
      };
      h.on_oversized = [](const websocket_ptr& c, std::string prefix, oversize_reason why) {
        c->send_text(
            std::string(why == oversize_reason::over_limit ? "zu groß: " : "kein Speicher: ") +
            std::to_string(prefix.size()) + " " + prefix.substr(0, 8));
      };
      h.on_close = [this](const websocket_ptr&) {
        std::lock_guard lock(mutex);
        ++closed;
        changed.notify_all();
      };
      return websocket_decision::accept(std::move(h));
    };
    return o;
  }

  bool wait_closed(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return closed >= n; });
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
};

TEST(websocket, carries_messages_both_ways_and_reports_the_end) {
  echo_server s;
  websocket_test_client c;
  ASSERT_EQ(c.connect(s.server.port(), "/ws", s.host(), ""), 101);
  // The longest text, 1000 bytes, stays below the default limit of 1024.
  for (const std::string& text :
       {std::string("eins"), std::string("zwei"), std::string(1000, 'x')}) {
    ASSERT_TRUE(c.send(text));
    EXPECT_EQ(c.receive(5s), text);
    EXPECT_EQ(c.receive(5s), text + "!");
  }
  EXPECT_EQ(s.closed, 0);
  EXPECT_TRUE(c.close());
  EXPECT_TRUE(s.wait_closed(1));
}

TEST(websocket, server_side_close_after_the_queued_messages) {
  echo_server s;
  websocket_test_client c;
  ASSERT_EQ(c.connect(s.server.port(), "/ws", s.host(), ""), 101);
  ASSERT_TRUE(c.send("bye"));
  EXPECT_EQ(c.receive(5s), "bye");
  EXPECT_EQ(c.receive(5s), "bye!");
  EXPECT_EQ(c.receive(5s), std::nullopt);  // the close
  EXPECT_TRUE(s.wait_closed(1));
}

TEST(websocket, message_above_the_limit_is_reported_and_the_connection_stays) {
  echo_server s(64);
  websocket_test_client c;
  ASSERT_EQ(c.connect(s.server.port(), "/ws", s.host(), ""), 101);
  // Just above the limit, and far above it (read in many pieces): the handler gets the start.
  ASSERT_TRUE(c.send("{\"id\": 7," + std::string(60, 'y')));
  EXPECT_EQ(c.receive(5s), "zu groß: 69 {\"id\": 7");
  ASSERT_TRUE(c.send("abcdefgh" + std::string(5u << 20, 'z')));
  EXPECT_EQ(c.receive(5s), "zu groß: " + std::to_string(OVERSIZED_PREFIX_BYTES) + " abcdefgh");
  // A message at the limit is an ordinary one, and the connection carries on.
  ASSERT_TRUE(c.send(std::string(64, 'k')));
  EXPECT_EQ(c.receive(5s), std::string(64, 'k'));
  EXPECT_EQ(s.closed, 0);
}

TEST(websocket, refusals_are_plain_answers_and_reach_no_handler) {
  echo_server s;
  {
    websocket_test_client c;
    EXPECT_EQ(c.connect(s.server.port(), "/other", s.host(), ""), 404);
  }
  {
    websocket_test_client c;  // the Host check comes first
    // The port is right and only the name is foreign, so the 403 comes from the Host check, not
    // from the upgrade handler, which would accept /ws.
    EXPECT_EQ(
        c.connect(s.server.port(), "/ws", "evil.example:" + std::to_string(s.server.port()), ""),
        403);
  }
  // Plain requests still reach the request handler; the server keeps serving.
  testing::test_client http;
  // Without upgrade headers the same path goes to the ordinary request handler, hence the "plain"
  // body.
  auto r = http.get("http://" + s.host() + "/ws");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "plain /ws");
  websocket_test_client ok;
  EXPECT_EQ(ok.connect(s.server.port(), "/ws", s.host(), ""), 101);
  EXPECT_EQ(s.closed, 0);
}

TEST(websocket, stop_cuts_connections_without_reporting_them) {
  auto s = std::make_unique<echo_server>();
  websocket_test_client c;
  ASSERT_EQ(c.connect(s->server.port(), "/ws", s->host(), ""), 101);
  s->server.stop();
  EXPECT_EQ(s->closed, 0);
  EXPECT_EQ(c.receive(2s), std::nullopt);
}

TEST(websocket, without_an_upgrade_handler_upgrades_are_ordinary_requests) {
  // Status 426 is produced only by this handler, so receiving it shows that the upgrade request
  // arrived here like any other.
  http_server server({}, [](const http_request& req) {
    return http_response::text(426,
                               std::string(req.header("Upgrade") ? *req.header("Upgrade") : ""));
  });
  server.start();
  websocket_test_client c;
  EXPECT_EQ(c.connect(server.port(), "/ws", "127.0.0.1:" + std::to_string(server.port()), ""), 426);
}

}  // namespace
}  // namespace net
