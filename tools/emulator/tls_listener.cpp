// One relay per accepted connection: the TLS handshake (with a time limit, so a client that
// connects and says nothing cannot hold a socket for ever), a plain connection to the backend,
// then two pumps, client to backend and back, each reading into its own buffer and writing that
// out before it reads again. Everything runs on the listener's single thread, which is the
// implicit strand that the TLS stream needs for its concurrent read and write.

#include "emulator/tls_listener.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "net/http_server.h"
#include "net/socket_inheritance.h"

namespace emulator {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr auto HANDSHAKE_TIMEOUT = std::chrono::seconds(30);
constexpr std::size_t CHUNK = 16 * 1024;

class relay : public std::enable_shared_from_this<relay> {
 public:
  relay(tcp::socket&& socket, ssl::context& ctx, uint16_t backend_port)
      : client_(std::move(socket), ctx),
        backend_(client_.get_executor()),
        timer_(client_.get_executor()),
        backend_port_(backend_port) {}

  void run() {
    auto self = shared_from_this();
    timer_.expires_after(HANDSHAKE_TIMEOUT);
    timer_.async_wait([self](error_code ec) {
      if (!ec) self->close();
    });
    client_.async_handshake(ssl::stream_base::server, [self](error_code ec) {
      self->timer_.cancel();
      if (ec) return self->close();
      self->connect_backend();
    });
  }

 private:
  void connect_backend() {
    auto self = shared_from_this();
    backend_.async_connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), backend_port_),
                           [self](error_code ec) {
                             if (ec) return self->close();
                             error_code ignored;
                             net::detail::keep_from_children(self->backend_);
                             self->backend_.set_option(tcp::no_delay(true), ignored);
                             self->pump_up();
                             self->pump_down();
                           });
  }

  // Client to backend.
  void pump_up() {
    auto self = shared_from_this();
    client_.async_read_some(asio::buffer(up_), [self](error_code ec, std::size_t n) {
      if (ec) return self->close();
      asio::async_write(self->backend_, asio::buffer(self->up_.data(), n),
                        [self](error_code e, std::size_t) {
                          if (e) return self->close();
                          self->pump_up();
                        });
    });
  }

  // Backend to client.
  void pump_down() {
    auto self = shared_from_this();
    backend_.async_read_some(asio::buffer(down_), [self](error_code ec, std::size_t n) {
      if (ec) return self->close();
      asio::async_write(self->client_, asio::buffer(self->down_.data(), n),
                        [self](error_code e, std::size_t) {
                          if (e) return self->close();
                          self->pump_down();
                        });
    });
  }

  // Both sockets at once: the pending operations end with operation_aborted and the relay goes
  // with their handlers.
  void close() {
    error_code ignored;
    timer_.cancel();
    client_.next_layer().close(ignored);
    backend_.close(ignored);
  }

  ssl::stream<tcp::socket> client_;
  tcp::socket backend_;
  asio::steady_timer timer_;
  uint16_t backend_port_;
  std::array<char, CHUNK> up_{};
  std::array<char, CHUNK> down_{};
};

}  // namespace

struct tls_listener::impl {
  tls_identity identity;
  uint16_t backend_port = 0;
  uint16_t requested_port = 0;

  std::mutex mutex;  // guards start/stop
  bool started = false;
  std::optional<ssl::context> ctx;
  std::unique_ptr<asio::io_context> ioc;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<asio::steady_timer> retry_timer;  // the pause after a failed accept
  std::thread thread;
  uint16_t port = 0;

  void do_accept() {
    acceptor->async_accept([this](error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
      if (ec) {
        // Out of descriptors, say: the next accept comes after the same pause as the plain
        // server's (net::ACCEPT_RETRY_PAUSE_MS), since one at once would only fail again.
        retry_timer->expires_after(std::chrono::milliseconds(net::ACCEPT_RETRY_PAUSE_MS));
        retry_timer->async_wait([this](error_code e) {
          if (!e) do_accept();
        });
        return;
      }
      try {
        net::detail::keep_from_children(socket);
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<relay>(std::move(socket), *ctx, backend_port)->run();
      } catch (...) {
        // No memory for the relay: the socket closes with it; the listener goes on.
      }
      do_accept();
    });
  }
};

tls_listener::tls_listener(tls_identity identity, uint16_t backend_port, uint16_t port)
    : impl_(std::make_unique<impl>()) {
  impl_->identity = std::move(identity);
  impl_->backend_port = backend_port;
  impl_->requested_port = port;
}

tls_listener::~tls_listener() { stop(); }

void tls_listener::start() {
  std::lock_guard lock(impl_->mutex);
  auto& s = *impl_;
  if (s.started) throw std::runtime_error("tls_listener: started twice");
  s.started = true;
  try {
    s.ctx.emplace(ssl::context::tls_server);
    s.ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3);
    s.ctx->use_certificate_chain(asio::buffer(s.identity.certificate_pem));
    s.ctx->use_private_key(asio::buffer(s.identity.private_key_pem), ssl::context::pem);
    s.ioc = std::make_unique<asio::io_context>(1);
    tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), s.requested_port);
    s.acceptor = std::make_unique<tcp::acceptor>(*s.ioc);
    s.acceptor->open(endpoint.protocol());
    net::detail::keep_from_children(*s.acceptor);
    s.acceptor->bind(endpoint);
    s.acceptor->listen(asio::socket_base::max_listen_connections);
    s.port = s.acceptor->local_endpoint().port();
    s.retry_timer = std::make_unique<asio::steady_timer>(*s.ioc);
  } catch (const std::exception& e) {
    s.retry_timer.reset();
    s.acceptor.reset();
    s.ioc.reset();
    s.ctx.reset();
    const auto* sys = dynamic_cast<const boost::system::system_error*>(&e);
    throw std::runtime_error(sys ? "tls_listener: cannot start: " + sys->code().message()
                                 : std::string(e.what()));
  }
  s.do_accept();
  s.thread = std::thread([ioc = s.ioc.get()] {
    for (;;) {
      try {
        ioc->run();
        return;
      } catch (...) {
        // A relay's handler that threw has lost its connection; the others go on.
      }
    }
  });
}

void tls_listener::stop() {
  std::lock_guard lock(impl_->mutex);
  auto& s = *impl_;
  if (!s.ioc) return;
  s.ioc->stop();
  if (s.thread.joinable()) s.thread.join();
  // The timer and the acceptor go before the I/O context they belong to; the relays go with the
  // handlers that context still holds, and the TLS context they refer to after them.
  s.retry_timer.reset();
  s.acceptor.reset();
  s.ioc.reset();
  s.ctx.reset();
}

uint16_t tls_listener::port() const { return impl_->port; }

}  // namespace emulator
