#pragma once
// A minimal WebSocket client on Beast for the tests of the servers that speak it. Header-only,
// so only test executables compile it. Every wait is bounded, so a server that does not answer
// fails the test instead of hanging it.

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace net::testing {

class websocket_test_client {
 public:
  websocket_test_client() : ws_(ioc_) {}
  ~websocket_test_client() {
    boost::system::error_code ignored;
    boost::beast::get_lowest_layer(ws_).socket().close(ignored);
  }
  websocket_test_client(const websocket_test_client&) = delete;
  websocket_test_client& operator=(const websocket_test_client&) = delete;

  // Connects to 127.0.0.1:port and performs the handshake for `target` with the given Host
  // header and, when not empty, Origin header. Returns the HTTP status of the server's answer:
  // 101 when the connection is open, the refusal's status otherwise; 0 when no answer came.
  int connect(uint16_t port, const std::string& target, const std::string& host,
              const std::string& origin,
              std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    namespace beast = boost::beast;
    auto& tcp = beast::get_lowest_layer(ws_);
    tcp.expires_after(timeout);
    boost::system::error_code ec;
    tcp.socket().connect({boost::asio::ip::make_address_v4("127.0.0.1"), port}, ec);
    if (ec) return 0;
    ws_.set_option(
        beast::websocket::stream_base::decorator([origin](beast::websocket::request_type& req) {
          if (!origin.empty()) req.set(beast::http::field::origin, origin);
        }));
    beast::websocket::response_type res;
    bool done = false;
    ws_.async_handshake(res, host, target, [&](boost::system::error_code e) {
      ec = e;
      done = true;
    });
    ioc_.restart();
    ioc_.run_for(timeout);
    if (!done) return 0;
    tcp.expires_never();
    return ec ? static_cast<int>(res.result_int()) : 101;
  }

  // Sends one text message. Returns false when it could not be sent.
  bool send(const std::string& text) {
    boost::system::error_code ec;
    ws_.text(true);
    ws_.write(boost::asio::buffer(text), ec);
    return !ec;
  }

  // The next message, or nullopt when the connection ended or nothing came in time (the
  // connection is unusable afterwards).
  std::optional<std::string> receive(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    boost::beast::flat_buffer buffer;
    std::optional<boost::system::error_code> result;
    ws_.async_read(buffer, [&](boost::system::error_code ec, std::size_t) { result = ec; });
    ioc_.restart();
    ioc_.run_for(timeout);
    if (!result) {
      boost::system::error_code ignored;
      boost::beast::get_lowest_layer(ws_).socket().close(ignored);
      ioc_.restart();
      ioc_.run();
      return std::nullopt;
    }
    if (*result) return std::nullopt;
    return boost::beast::buffers_to_string(buffer.data());
  }

  // A normal close handshake; false when it failed.
  bool close() {
    boost::system::error_code ec;
    ws_.close(boost::beast::websocket::close_code::normal, ec);
    return !ec;
  }

 private:
  boost::asio::io_context ioc_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
};

}  // namespace net::testing
