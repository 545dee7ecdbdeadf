// The Beast connection code. Every connection runs on its own strand: read one request, hand it
// to the handler, wait out the answer's delay if any, write the answer, and read the next one
// while the connection is kept alive. The server speaks plain HTTP only: the one HTTPS listener
// of ours (the emulator's stand-in for the Riot Client's local API) puts its own TLS front before
// a server of this kind, so the programs built on this library link no TLS.
//
// A WebSocket upgrade is taken over in on_read(), before the request reaches the handler: the
// upgrade handler decides, and an accepted connection leaves for a WebSocket session
// (websocket.cpp) that owns the socket from then on.

#include "net/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "net/socket_inheritance.h"
#include "net/websocket_session.h"

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// A connection waiting for its next request, which the server may close to make room.
struct waiting_connection {
  virtual ~waiting_connection() = default;
  // Closes the connection if it is still waiting. Thread-safe: the close runs on its strand.
  virtual void evict() = 0;
};

// The open connections of one server: their number, and those waiting for a request, the one
// that has waited longest first. Shared with every connection (and the WebSocket sessions that
// take one over), which may outlive the server object.
struct connection_table {
  struct waiting_entry {
    std::weak_ptr<waiting_connection> connection;
    bool evicted = false;  // closed already, leaves the list once its read has ended
  };
  using waiting_list = std::list<waiting_entry>;

  std::mutex mutex;
  int open = 0;
  waiting_list waiting;

  // Whether a newly accepted connection may stay, counting it when so: below the cap it may;
  // at the cap the longest-waiting connection is closed for it; with none waiting it may not.
  bool admit(int cap) {
    std::lock_guard lock(mutex);
    if (open >= cap && !evict_oldest_locked()) return false;
    ++open;
    return true;
  }

  void release() {
    std::lock_guard lock(mutex);
    --open;
  }

  // Closes the connection that has waited longest; false when none is waiting.
  bool evict_oldest() {
    std::lock_guard lock(mutex);
    return evict_oldest_locked();
  }

  waiting_list::iterator add_waiting(std::weak_ptr<waiting_connection> c) {
    std::lock_guard lock(mutex);
    return waiting.insert(waiting.end(), waiting_entry{std::move(c)});
  }

  void remove_waiting(waiting_list::iterator at) {
    std::lock_guard lock(mutex);
    waiting.erase(at);
  }

 private:
  // An entry stays until its connection removes it (when its read ends); only the entry of a
  // connection that is gone already (cut by stop()) is dropped here.
  bool evict_oldest_locked() {
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (it->evicted) {
        ++it;
        continue;
      }
      std::shared_ptr<waiting_connection> c = it->connection.lock();
      if (!c) {
        it = waiting.erase(it);
        continue;
      }
      it->evicted = true;
      c->evict();
      return true;
    }
    return false;
  }
};

// One counted connection; the count drops when the last holder (the HTTP session, or the
// WebSocket session that took its socket over) is gone.
struct connection_slot {
  std::shared_ptr<connection_table> table;
  explicit connection_slot(std::shared_ptr<connection_table> t) : table(std::move(t)) {}
  ~connection_slot() { table->release(); }
  connection_slot(const connection_slot&) = delete;
  connection_slot& operator=(const connection_slot&) = delete;
};

}  // namespace

struct http_server::impl {
  server_options options;
  http_handler handler;

  std::mutex mutex;  // guards start/stop
  bool started = false;
  std::unique_ptr<asio::io_context> ioc;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<tcp::acceptor> acceptor_v6;  // [::1], when listened on
  std::unique_ptr<asio::steady_timer> retry_timer;
  std::unique_ptr<asio::steady_timer> retry_timer_v6;
  std::shared_ptr<connection_table> connections = std::make_shared<connection_table>();
  std::vector<std::thread> threads;
  uint16_t port = 0;

  void do_accept(tcp::acceptor& from, asio::steady_timer& retry);
  void on_accept(tcp::socket socket);
  // Binds and listens on 127.0.0.1:port (and [::1]:port when asked); on failure nothing stays
  // bound and the failure is returned with the address it happened on. Throws for a failure
  // on [::1] other than the port being taken there.
  std::optional<std::pair<std::string, error_code>> try_listen(uint16_t port);
  // Binds [::1]:port when the system has IPv6; returns a taken port as its failure and throws
  // on any other.
  error_code listen_ipv6(uint16_t port);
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

class http_connection : public waiting_connection,
                        public std::enable_shared_from_this<http_connection> {
 public:
  http_connection(http_server::impl& server, tcp::socket&& socket,
                  std::shared_ptr<connection_slot> slot)
      : server_(server),
        stream_(std::move(socket)),
        delay_timer_(stream_.get_executor()),
        slot_(std::move(slot)) {}

  void run() {
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&http_connection::do_read, shared_from_this()));
  }

  void evict() override {
    auto self = shared_from_this();
    asio::post(stream_.get_executor(), [self] {
      // Only while it waits: an answer being written, or a socket handed over to a WebSocket
      // session, is left alone.
      if (!self->waiting_) return;
      error_code ignored;
      self->stream_.socket().close(ignored);
    });
  }

 private:
  void do_read() {
    waiting_ = true;
    waiting_at_ =
        server_.connections->add_waiting(std::weak_ptr<waiting_connection>(shared_from_this()));
    parser_.emplace();
    parser_->body_limit(server_.options.body_limit);
    stream_.expires_after(std::chrono::seconds(server_.options.idle_timeout_s));
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&http_connection::on_read, shared_from_this()));
  }

  void on_read(error_code ec, std::size_t) {
    waiting_ = false;
    server_.connections->remove_waiting(waiting_at_);
    if (ec == bhttp::error::end_of_stream) return do_eof();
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
          beast::bind_front_handler(&http_connection::on_delay, shared_from_this()));
      return;
    }
    send();
  }

  void upgrade(bhttp::request<bhttp::string_body>&& req) {
    websocket_decision decision = server_.decide_upgrade(to_request_head(req));
    if (!decision.refusal) return take_over(std::move(req), std::move(decision.handlers));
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
      stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      stream_.socket().close(ignored);
      return;
    }
    stream_.expires_after(WRITE_TIMEOUT);
    bhttp::async_write(stream_, res_,
                       beast::bind_front_handler(&http_connection::on_write, shared_from_this()));
  }

  void on_write(error_code ec, std::size_t) {
    if (ec) return;
    if (!keep_alive_) return do_eof();
    do_read();
  }

  void do_eof() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  // The socket goes to the WebSocket session; this connection ends with the call.
  void take_over(bhttp::request<bhttp::string_body>&& req, websocket_handlers&& handlers) {
    detail::start_websocket_session(std::move(stream_), std::move(req), std::move(handlers),
                                    std::move(slot_));
  }

  http_server::impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  bhttp::response<bhttp::string_body> res_;
  asio::steady_timer delay_timer_;
  std::shared_ptr<connection_slot> slot_;
  bool waiting_ = false;  // a read of the next request is pending (on the strand only)
  connection_table::waiting_list::iterator waiting_at_{};
  bool keep_alive_ = true;
  bool drop_ = false;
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

void http_server::impl::do_accept(tcp::acceptor& from, asio::steady_timer& retry) {
  from.async_accept(asio::make_strand(*ioc),
                    [this, &from, &retry](error_code ec, tcp::socket socket) {
                      if (ec == asio::error::operation_aborted || !from.is_open()) return;
                      if (ec) {
                        // Out of descriptors (or memory): the connection that has waited longest
                        // gives its descriptor back, and the next accept comes after a pause rather
                        // than at once, which would only fail again and again.
                        if (ec == boost::system::errc::too_many_files_open ||
                            ec == boost::system::errc::too_many_files_open_in_system ||
                            ec == boost::system::errc::no_buffer_space ||
                            ec == boost::system::errc::not_enough_memory) {
                          connections->evict_oldest();
                        }
                        retry.expires_after(std::chrono::milliseconds(ACCEPT_RETRY_PAUSE_MS));
                        retry.async_wait([this, &from, &retry](error_code e) {
                          if (!e) do_accept(from, retry);
                        });
                        return;
                      }
                      try {
                        on_accept(std::move(socket));
                      } catch (...) {
                        // No memory for the session: the socket closes with it; the listener goes
                        // on.
                      }
                      do_accept(from, retry);
                    });
}

void http_server::impl::on_accept(tcp::socket socket) {
  error_code ignored;
  detail::keep_from_children(socket);
  if (!connections->admit(options.max_connections)) {
    socket.close(ignored);
    return;
  }
  auto slot = std::make_shared<connection_slot>(connections);
  // Answers and bridge replies are small: sent at once, they do not wait for the peer's
  // delayed acknowledgement (about 40 ms on loopback).
  socket.set_option(tcp::no_delay(true), ignored);
  std::make_shared<http_connection>(*this, std::move(socket), std::move(slot))->run();
}

error_code http_server::impl::listen_ipv6(uint16_t at) {
  tcp::endpoint endpoint(asio::ip::address_v6::loopback(), at);
  auto v6 = std::make_unique<tcp::acceptor>(asio::make_strand(*ioc));
  error_code ec;
  v6->open(endpoint.protocol(), ec);
  const auto fail = [&](const error_code& e) {
    return std::runtime_error("http_server: cannot listen on [::1]:" + std::to_string(at) + ": " +
                              e.message());
  };
  // No IPv6 on this system: 127.0.0.1 is the only loopback address there is.
  if (ec == asio::error::address_family_not_supported) return {};
  if (ec) throw fail(ec);
  if (error_code kept = detail::keep_from_children(*v6)) throw fail(kept);
  v6->set_option(asio::ip::v6_only(true), ec);
  v6->bind(endpoint, ec);
  if (ec == boost::system::errc::address_not_available) return {};  // IPv6 without a ::1 address
  if (!ec) v6->listen(asio::socket_base::max_listen_connections, ec);
  if (ec == boost::system::errc::address_in_use || ec == boost::system::errc::permission_denied) {
    return ec;
  }
  if (ec) throw fail(ec);
  acceptor_v6 = std::move(v6);
  return {};
}

std::optional<std::pair<std::string, error_code>> http_server::impl::try_listen(uint16_t at) {
  tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), at);
  auto v4 = std::make_unique<tcp::acceptor>(asio::make_strand(*ioc));
  error_code ec;
  v4->open(endpoint.protocol(), ec);
  // A listener that a started program could inherit is not used; connections are only marked.
  if (!ec) ec = detail::keep_from_children(*v4);
  // Bound and listening in one step: a port that another server binds first fails here (at the
  // bind or, where two sockets may share a bound port, at the listen) and is skipped.
  if (!ec) v4->bind(endpoint, ec);
  if (!ec) v4->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return std::pair{std::string("127.0.0.1"), ec};
  uint16_t bound = v4->local_endpoint().port();
  if (options.listen_ipv6_loopback) {
    if (error_code taken = listen_ipv6(bound)) return std::pair{std::string("[::1]"), taken};
  }
  acceptor = std::move(v4);
  port = bound;
  return std::nullopt;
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
  try {
    s.ioc = std::make_unique<asio::io_context>(s.options.threads);
    const int tries = s.options.port == 0 ? 1 : std::max(1, s.options.port_tries);
    std::optional<std::pair<std::string, error_code>> first_failure;
    for (int i = 0; i < tries && s.options.port + i <= 65535; ++i) {
      auto failure = s.try_listen(static_cast<uint16_t>(s.options.port + i));
      if (!failure) break;
      if (!first_failure) first_failure = std::move(failure);
    }
    if (!s.acceptor) {
      throw std::runtime_error("http_server: cannot listen on " + first_failure->first + ":" +
                               std::to_string(s.options.port) + ": " +
                               first_failure->second.message());
    }
  } catch (const std::exception& e) {
    s.acceptor_v6.reset();
    s.acceptor.reset();
    s.ioc.reset();
    // The system's own words, without Boost's source location.
    const auto* sys = dynamic_cast<const boost::system::system_error*>(&e);
    throw std::runtime_error(sys ? "http_server: cannot start: " + sys->code().message()
                                 : std::string(e.what()));
  }
  s.retry_timer = std::make_unique<asio::steady_timer>(s.acceptor->get_executor());
  s.do_accept(*s.acceptor, *s.retry_timer);
  if (s.acceptor_v6) {
    s.retry_timer_v6 = std::make_unique<asio::steady_timer>(s.acceptor_v6->get_executor());
    s.do_accept(*s.acceptor_v6, *s.retry_timer_v6);
  }
  int n = s.options.threads < 1 ? 1 : s.options.threads;
  for (int i = 0; i < n; ++i) {
    s.threads.emplace_back([ioc = s.ioc.get()] {
      for (;;) {
        try {
          ioc->run();
          return;
        } catch (...) {
          // A handler that threw (no memory for a buffer, say) has given up its connection,
          // whose session is gone with the handler; the other connections go on.
        }
      }
    });
  }
}

void http_server::stop() {
  std::lock_guard lock(impl_->mutex);
  auto& s = *impl_;
  if (!s.ioc) return;
  s.ioc->stop();
  for (auto& t : s.threads) t.join();
  s.threads.clear();
  // Destroying the context destroys the handlers still queued, and with them the sessions and
  // their sockets; the acceptors and timers go first since they refer to the context.
  s.retry_timer_v6.reset();
  s.retry_timer.reset();
  s.acceptor_v6.reset();
  s.acceptor.reset();
  s.ioc.reset();
}

uint16_t http_server::port() const { return impl_->port; }

}  // namespace net
