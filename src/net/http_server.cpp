// The Beast session code. Every connection is a session on its own strand: read one request, hand
// it to the handler, wait out the answer's delay if any, write the answer, and read the next one
// while the connection is kept alive. Plain and TLS sessions share that loop through CRTP; they
// differ only in the stream, the handshake and the way the connection ends.
//
// A WebSocket upgrade is taken over in on_read(), before the request reaches the handler: the
// upgrade handler decides, and an accepted connection leaves this session for a WebSocket
// session (websocket.cpp) that owns the socket from then on.

#include "net/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "net/websocket_session.h"

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

struct http_server::impl {
  server_options options;
  http_handler handler;

  std::mutex mutex;  // guards start/stop
  bool started = false;
  std::unique_ptr<asio::io_context> ioc;
  std::optional<ssl::context> ssl_ctx;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<tcp::acceptor> acceptor_v6;  // [::1], when listened on
  std::vector<std::thread> threads;
  uint16_t port = 0;

  void do_accept(tcp::acceptor& from);
  // Binds [::1]:port when the system has IPv6; throws on any other failure.
  void listen_ipv6();
  http_response answer(const http_request& req) const;
  // The refusal of a request with a foreign Host, when the option asks for the check.
  std::optional<http_response> host_refusal(const http_request& req) const;
  // The upgrade handler's decision, with the Host check first and a throwing handler as 500.
  websocket_decision decide_upgrade(const http_request& req) const;
};

namespace {

constexpr auto WRITE_TIMEOUT = std::chrono::seconds(30);

// Method, target and headers only: the view of an upgrade request, whose own record stays intact
// for the WebSocket handshake.
http_request to_request_head(const bhttp::request<bhttp::string_body>& req) {
  http_request out;
  out.method = std::string(req.method_string());
  out.target = std::string(req.target());
  for (const auto& field : req) {
    out.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  return out;
}

http_request to_request(bhttp::request<bhttp::string_body>&& req) {
  http_request out;
  out.method = std::string(req.method_string());
  out.target = std::string(req.target());
  for (const auto& field : req) {
    out.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  out.body = std::move(req.body());
  return out;
}

template <class Derived>
class session {
 public:
  session(http_server::impl& server, const asio::any_io_executor& ex)
      : server_(server), delay_timer_(ex) {}

 protected:
  Derived& derived() { return static_cast<Derived&>(*this); }

  void do_read() {
    parser_.emplace();
    parser_->body_limit(server_.options.body_limit);
    beast::get_lowest_layer(derived().stream())
        .expires_after(std::chrono::seconds(server_.options.idle_timeout_s));
    bhttp::async_read(derived().stream(), buffer_, *parser_,
                      beast::bind_front_handler(&session::on_read, derived().shared_from_this()));
  }

 private:
  void on_read(error_code ec, std::size_t) {
    if (ec == bhttp::error::end_of_stream) return derived().do_eof();
    if (ec == bhttp::error::body_limit) {
      keep_alive_ = false;
      prepare(http_response::text(413, "request body too large\n"), 11);
      return send();
    }
    if (ec) return;  // time-out, reset or stop: the session ends and closes the socket

    auto req = parser_->release();
    keep_alive_ = req.keep_alive();
    unsigned version = req.version();
    if (server_.options.websocket && beast::websocket::is_upgrade(req)) {
      return upgrade(std::move(req));
    }
    http_response out = server_.answer(to_request(std::move(req)));
    drop_ = out.drop_connection;
    if (!drop_) prepare(out, version);
    if (out.delay.count() > 0) {
      delay_timer_.expires_after(out.delay);
      delay_timer_.async_wait(
          beast::bind_front_handler(&session::on_delay, derived().shared_from_this()));
      return;
    }
    send();
  }

  void upgrade(bhttp::request<bhttp::string_body>&& req) {
    websocket_decision decision = server_.decide_upgrade(to_request_head(req));
    if (!decision.refusal) {
      if (derived().take_over(std::move(req), std::move(decision.handlers))) return;
      decision.refusal = http_response::text(501, "websocket not supported here\n");
    }
    keep_alive_ = false;
    prepare(*decision.refusal, req.version());
    send();
  }

  void prepare(const http_response& out, unsigned version) {
    res_ = {};
    res_.version(version);
    res_.result(static_cast<unsigned>(out.status));
    res_.set(bhttp::field::server, "zelvo");
    for (const auto& [name, value] : out.headers) res_.insert(name, value);
    res_.body() = out.body;
    res_.keep_alive(keep_alive_);
    res_.prepare_payload();
  }

  void on_delay(error_code ec) {
    if (ec) return;
    send();
  }

  void send() {
    if (drop_) {
      // No answer at all: the client sees the connection close.
      error_code ignored;
      beast::get_lowest_layer(derived().stream())
          .socket()
          .shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(derived().stream()).socket().close(ignored);
      return;
    }
    beast::get_lowest_layer(derived().stream()).expires_after(WRITE_TIMEOUT);
    bhttp::async_write(derived().stream(), res_,
                       beast::bind_front_handler(&session::on_write, derived().shared_from_this()));
  }

  void on_write(error_code ec, std::size_t) {
    if (ec) return;
    if (!keep_alive_) return derived().do_eof();
    do_read();
  }

  http_server::impl& server_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  bhttp::response<bhttp::string_body> res_;
  asio::steady_timer delay_timer_;
  bool keep_alive_ = true;
  bool drop_ = false;
};

class plain_session : public session<plain_session>,
                      public std::enable_shared_from_this<plain_session> {
 public:
  plain_session(http_server::impl& server, tcp::socket&& socket)
      : session(server, socket.get_executor()), stream_(std::move(socket)) {}

  void run() {
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&plain_session::do_read, shared_from_this()));
  }

  beast::tcp_stream& stream() { return stream_; }

  void do_eof() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  // The socket goes to the WebSocket session; this session ends with the call.
  bool take_over(bhttp::request<bhttp::string_body>&& req, websocket_handlers&& handlers) {
    detail::start_websocket_session(std::move(stream_), std::move(req), std::move(handlers));
    return true;
  }

 private:
  friend class session<plain_session>;
  beast::tcp_stream stream_;
};

class tls_session : public session<tls_session>, public std::enable_shared_from_this<tls_session> {
 public:
  tls_session(http_server::impl& server, tcp::socket&& socket, ssl::context& ctx)
      : session(server, socket.get_executor()), stream_(std::move(socket), ctx) {}

  void run() {
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&tls_session::on_run, shared_from_this()));
  }

  beast::ssl_stream<beast::tcp_stream>& stream() { return stream_; }

  // WebSocket over TLS is not needed by any server of ours.
  bool take_over(bhttp::request<bhttp::string_body>&&, websocket_handlers&&) { return false; }

  void do_eof() {
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
    stream_.async_shutdown(
        beast::bind_front_handler(&tls_session::on_shutdown, shared_from_this()));
  }

 private:
  friend class session<tls_session>;

  void on_run() {
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
    stream_.async_handshake(
        ssl::stream_base::server,
        beast::bind_front_handler(&tls_session::on_handshake, shared_from_this()));
  }

  void on_handshake(error_code ec) {
    if (ec) return;
    do_read();
  }

  void on_shutdown(error_code) {}

  beast::ssl_stream<beast::tcp_stream> stream_;
};

}  // namespace

std::optional<http_response> http_server::impl::host_refusal(const http_request& req) const {
  if (!options.require_local_host) return std::nullopt;
  const std::string* host = req.header("Host");
  std::string p = std::to_string(port);
  if (!host || (*host != "127.0.0.1:" + p && *host != "localhost:" + p && *host != "[::1]:" + p)) {
    return http_response::text(403, "forbidden host\n");
  }
  return std::nullopt;
}

websocket_decision http_server::impl::decide_upgrade(const http_request& req) const {
  if (auto refusal = host_refusal(req)) return websocket_decision::refuse(std::move(*refusal));
  try {
    return options.websocket(req);
  } catch (const std::exception& e) {
    return websocket_decision::refuse(
        http_response::text(500, std::string("internal error: ") + e.what() + "\n"));
  } catch (...) {
    return websocket_decision::refuse(http_response::text(500, "internal error\n"));
  }
}

http_response http_server::impl::answer(const http_request& req) const {
  if (auto refusal = host_refusal(req)) return std::move(*refusal);
  try {
    return handler(req);
  } catch (const std::exception& e) {
    return http_response::text(500, std::string("internal error: ") + e.what() + "\n");
  } catch (...) {
    return http_response::text(500, "internal error\n");
  }
}

void http_server::impl::do_accept(tcp::acceptor& from) {
  from.async_accept(asio::make_strand(*ioc), [this, &from](error_code ec, tcp::socket socket) {
    if (ec) {
      if (ec == asio::error::operation_aborted || !from.is_open()) return;
    } else {
      // Answers and bridge replies are small: sent at once, they do not wait for the peer's
      // delayed acknowledgement (about 40 ms on loopback).
      error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      if (ssl_ctx) {
        std::make_shared<tls_session>(*this, std::move(socket), *ssl_ctx)->run();
      } else {
        std::make_shared<plain_session>(*this, std::move(socket))->run();
      }
    }
    do_accept(from);
  });
}

void http_server::impl::listen_ipv6() {
  tcp::endpoint endpoint(asio::ip::address_v6::loopback(), port);
  auto v6 = std::make_unique<tcp::acceptor>(asio::make_strand(*ioc));
  error_code ec;
  v6->open(endpoint.protocol(), ec);
  // No IPv6 on this system: 127.0.0.1 is the only loopback address there is.
  if (ec == asio::error::address_family_not_supported) return;
  if (ec) throw boost::system::system_error(ec);
  v6->set_option(asio::ip::v6_only(true), ec);
  v6->bind(endpoint, ec);
  if (ec == boost::system::errc::address_not_available) return;  // IPv6 without a ::1 address
  if (ec) throw boost::system::system_error(ec);
  v6->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw boost::system::system_error(ec);
  acceptor_v6 = std::move(v6);
}

http_server::http_server(server_options options, http_handler handler)
    : impl_(std::make_unique<impl>()) {
  impl_->options = std::move(options);
  impl_->handler = std::move(handler);
}

http_server::~http_server() { stop(); }

void http_server::start() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->started) throw std::runtime_error("http_server: started twice");
  impl_->started = true;
  auto& s = *impl_;
  std::string address = "127.0.0.1";  // for the failure's text
  try {
    s.ioc = std::make_unique<asio::io_context>(s.options.threads);
    if (s.options.tls) {
      s.ssl_ctx.emplace(ssl::context::tls_server);
      s.ssl_ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                             ssl::context::no_sslv3);
      const auto& id = *s.options.tls;
      s.ssl_ctx->use_certificate_chain(asio::buffer(id.certificate_pem));
      s.ssl_ctx->use_private_key(asio::buffer(id.private_key_pem), ssl::context::pem);
    }
    tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), s.options.port);
    s.acceptor = std::make_unique<tcp::acceptor>(asio::make_strand(*s.ioc));
    s.acceptor->open(endpoint.protocol());
    s.acceptor->bind(endpoint);
    s.acceptor->listen(asio::socket_base::max_listen_connections);
    s.port = s.acceptor->local_endpoint().port();
    if (s.options.listen_ipv6_loopback) {
      address = "[::1]";
      s.listen_ipv6();
    }
  } catch (const std::exception& e) {
    s.acceptor_v6.reset();
    s.acceptor.reset();
    s.ssl_ctx.reset();
    s.ioc.reset();
    // The system's own words ("Address already in use"), without Boost's source location.
    const auto* sys = dynamic_cast<const boost::system::system_error*>(&e);
    throw std::runtime_error("http_server: cannot listen on " + address + ":" +
                             std::to_string(s.port ? s.port : s.options.port) + ": " +
                             (sys ? sys->code().message() : std::string(e.what())));
  }
  s.do_accept(*s.acceptor);
  if (s.acceptor_v6) s.do_accept(*s.acceptor_v6);
  int n = s.options.threads < 1 ? 1 : s.options.threads;
  for (int i = 0; i < n; ++i) s.threads.emplace_back([ioc = s.ioc.get()] { ioc->run(); });
}

void http_server::stop() {
  std::lock_guard lock(impl_->mutex);
  auto& s = *impl_;
  if (!s.ioc) return;
  s.ioc->stop();
  for (auto& t : s.threads) t.join();
  s.threads.clear();
  // Destroying the context destroys the handlers still queued, and with them the sessions and
  // their sockets; the acceptors go first since they refer to the context.
  s.acceptor_v6.reset();
  s.acceptor.reset();
  s.ioc.reset();
  s.ssl_ctx.reset();
}

uint16_t http_server::port() const { return impl_->port; }

bool http_server::is_tls() const { return impl_->options.tls.has_value(); }

bool http_server::listens_on_ipv6() const { return impl_->acceptor_v6 != nullptr; }

}  // namespace net
