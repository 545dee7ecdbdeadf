// The page server in-process, with a small message limit, so that the bridge's answers to
// oversized and unusable messages and the second loopback address can be tried quickly.

#include "valorant_zelvo_app/app_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <string>
#include <thread>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "support/test_support.h"
#include "support/websocket_test_client.h"

namespace {

namespace asio = boost::asio;
namespace json = boost::json;
using namespace std::chrono_literals;
using namespace valorant_zelvo_app;

// 1 MiB, the figure the expected answers below quote.
constexpr std::size_t LIMIT = 1u << 20;

class AppServer : public ::testing::Test {
 protected:
  test_support::temp_dir dir;
  std::atomic<int> closed{0};
  std::unique_ptr<app_server> server;

  void SetUp() override {
    common::write_file_atomic(dir.path() / "web" / "app_ui.html", "<!doctype html>");
    app_server_options o;
    o.web_root = dir.path() / "web";
    o.on_bridge_closed = [this] { ++closed; };
    o.max_message_bytes = LIMIT;
    server = std::make_unique<app_server>(o);
    server->start();
  }

  std::string origin() const { return "http://localhost:" + std::to_string(server->port()); }

  int connect(net::testing::websocket_test_client& ws, const std::string& target = std::string()) {
    return ws.connect(server->port(),
                      target.empty() ? "/bridge?token=" + server->bridge_secret() : target,
                      "localhost:" + std::to_string(server->port()), origin());
  }
};

TEST(BridgeSecret, EveryStartHasAnotherOfThirtyTwoHexDigits) {
  const std::string a = new_bridge_secret();
  const std::string b = new_bridge_secret();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(page_address(8931, a), "http://localhost:8931/app_ui.html?token=" + a);
}

// An upgrade without this start's secret is no bridge: refused before it opens, so its end is
// not the page's end; the secret's own upgrade is, and its close is reported once.
TEST_F(AppServer, OnlyTheUpgradeWithTheSecretIsTheBridge) {
  const std::string secret = server->bridge_secret();
  std::string other = secret;
  other[0] = other[0] == 'f' ? 'e' : 'f';
  for (const std::string& target :
       {std::string("/bridge"), std::string("/bridge?token="), "/bridge?token=" + other,
        "/bridge?token=" + secret.substr(1), "/bridge?token=" + secret + "a",
        "/bridge?x=1&token=" + other, "/bridge/?token=" + secret}) {
    net::testing::websocket_test_client intruder;
    const int status = connect(intruder, target);
    EXPECT_TRUE(status == 403 || status == 404) << target << ": " << status;
  }
  net::testing::websocket_test_client later;
  EXPECT_EQ(connect(later, "/bridge?x=1&token=" + secret), 101);
  EXPECT_TRUE(later.close());
  for (int i = 0; i < 500 && closed == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(closed, 1);
}

TEST_F(AppServer, UnusableAndOversizedMessagesAreAnsweredWithTheirIdAndTheBridgeStays) {
  net::testing::websocket_test_client ws;
  ASSERT_EQ(connect(ws), 101);
  struct row {
    std::string message;
    const char* answer;
  };
  // 1 MiB plus 3 MiB makes 4 MiB, four times the limit. The id stands at the front of each
  // message, within the part kept from an oversized one.
  const std::string video = std::string(LIMIT + (3u << 20), 'A');
  const row rows[] = {
      // Far above the limit: read to its end, dropped, answered with the call's id.
      {R"({"id": 41, "op": "zelvo_save_video", "args": [")" + video + R"("]})",
       R"({"id": 41, "error": "Die Daten sind zu gro\u00df f\u00fcr die \u00dcbertragung )"
       R"((h\u00f6chstens 1 MiB)."})"},
      {R"({"id": "x", "op": "save_json", "args": [")" + video + R"(", "a.json"]})",
       R"({"id": "x", "error": "Die Daten sind zu gro\u00df f\u00fcr die \u00dcbertragung )"
       R"((h\u00f6chstens 1 MiB)."})"},
      // Cut off, not JSON, wrong shapes.
      {R"({"id": 42, "op": "save_json", "args": ["{)",
       R"({"id": 42, "error": "Nachricht ist kein JSON-Objekt"})"},
      {"kein json", R"({"id": null, "error": "Nachricht ist kein JSON-Objekt"})"},
      {R"({"id": 43, "op": ["open_link"]})", R"({"id": 43, "error": "Nachricht ohne Operation"})"},
      {R"({"id": 44, "op": "open_link", "args": "https://x"})",
       R"({"id": 44, "error": "args ist keine Liste"})"},
      {R"({"id": 45, "op": "format_disk", "args": []})",
       R"({"id": 45, "error": "Unbekannte Operation: format_disk"})"},
      // An argument of the wrong type counts as missing: the operation's own answer.
      {R"({"id": 46, "op": "open_link", "args": [{"url": "https://x"}]})",
       R"({"id": 46, "result": {"error": "Ung\u00fcltiger Link."}})"},
  };
  // All rows share one connection, so a bridge that closed after a bad message would fail the rows
  // after it. An id comes back in the type it was sent, number or string, even from the cut-off
  // message; where none can be found it is null.
  for (const row& r : rows) {
    ASSERT_TRUE(ws.send(r.message));
    EXPECT_EQ(ws.receive(10s), std::optional<std::string>(r.answer)) << r.message.substr(0, 60);
  }
  // Checked before the client closes, because that close is itself reported through
  // on_bridge_closed.
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(ws.close());
}

TEST_F(AppServer, PagesAreServedOnTheIpv6LoopbackToo) {
  asio::io_context ioc;
  boost::system::error_code ec;
  {
    // A system without IPv6 (or without ::1) has nothing to listen on there.
    asio::ip::tcp::acceptor probe(ioc);
    // Binding port 0 on ::1 tests for IPv6 without needing a particular port. Errors go to `ec`
    // rather than being thrown, so a system without it skips the test, and the probe socket is
    // released at the end of the block.
    probe.open(asio::ip::tcp::v6(), ec);
    if (!ec) probe.bind({asio::ip::address_v6::loopback(), 0}, ec);
    if (ec) GTEST_SKIP() << "no IPv6 loopback: " << ec.message();
  }
  asio::ip::tcp::socket socket(ioc);
  socket.connect({asio::ip::address_v6::loopback(), server->port()}, ec);
  ASSERT_FALSE(ec) << ec.message();
  // "Connection: close" makes the server end the connection after its answer, which is what ends
  // the read loop below.
  const std::string request =
      "GET /app_ui.html HTTP/1.1\r\nHost: localhost:" + std::to_string(server->port()) +
      "\r\nConnection: close\r\n\r\n";
  asio::write(socket, asio::buffer(request), ec);
  ASSERT_FALSE(ec);
  std::string answer;
  char buf[4096];
  for (;;) {
    std::size_t n = socket.read_some(asio::buffer(buf), ec);
    // Appended before the error check so that no bytes of the last read are lost; end of file
    // arrives as an error too.
    answer.append(buf, n);
    if (ec) break;
  }
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_NE(answer.find("<!doctype html>"), std::string::npos);
}

}  // namespace
