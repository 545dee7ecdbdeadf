#pragma once
// A small HTTP/1.1 server for the loopback address (Boost.Beast on Asio, kept out of this header):
// a plain-HTTP listener on 127.0.0.1, keep-alive connections, and one handler called for every
// request. Used by the game-services emulator and the application's page server. No TLS here: the
// emulator's HTTPS listener puts its own TLS front before a server of this kind
// (tools/emulator/tls_listener.h), so the program links no TLS library.
//
// Threading: the handler runs on the server's threads, possibly on several at once for different
// connections; it must be thread-safe. Requests of one connection are handled one after another.
// A handler that throws gets the client a 500 answer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/http_message.h"
#include "net/websocket.h"

namespace net {

using http_handler = std::function<http_response(const http_request&)>;

// After a failed accept (out of descriptors, say) the listener waits this long before it
// accepts again, instead of retrying at once and spinning on the same failure.
inline constexpr int ACCEPT_RETRY_PAUSE_MS = 100;

struct server_options {
  uint16_t port = 0;  // 0: an ephemeral port, see http_server::port()
  // With a port other than 0: the ports port, port+1, ..., port+port_tries-1 are tried in rising
  // order, and the server listens on the first one whose addresses all bind and listen. The
  // listener is bound in that same step, so two servers starting at once never end up on one
  // port, and a port another program takes meanwhile is simply skipped.
  int port_tries = 1;
  int threads = 2;                    // threads running the I/O and the handler
  std::size_t body_limit = 8u << 20;  // larger request bodies are refused (413)
  // A connection waiting for a request is closed when none has arrived whole after this: an
  // idle keep-alive connection, and one whose request never completes (a half-open one).
  int idle_timeout_s = 60;
  // The most connections open at once (HTTP and WebSocket). A connection accepted beyond it
  // closes the connection that has waited longest for a request, so that held half-open
  // connections cannot keep a new client out; when none is waiting, the new one is closed. An
  // accept that fails for want of descriptors closes the longest-waiting one as well.
  int max_connections = 256;
  // Refuse (403) a request whose Host header is not "127.0.0.1:<port>", "localhost:<port>" or
  // "[::1]:<port>", so that pages of other sites cannot reach the server through a rebound
  // name.
  bool require_local_host = false;
  // Listen on [::1] as well, on the same port, where the system has IPv6: "localhost" may
  // resolve to ::1 first, and another program listening there would get the requests. A system
  // without IPv6 (no ::1 address, no IPv6 sockets) serves on 127.0.0.1 alone; a port taken on
  // ::1 counts as taken, and any other failure there fails start().
  bool listen_ipv6_loopback = false;
  // Set: WebSocket upgrade requests are handed to this handler, after the Host check, instead of
  // the request handler; see net/websocket.h. Unset: they reach the request handler like any
  // other request.
  websocket_upgrade_handler websocket;
};

class http_server {
 public:
  http_server(server_options options, http_handler handler);
  ~http_server();  // stop()
  http_server(const http_server&) = delete;
  http_server& operator=(const http_server&) = delete;

  // Binds 127.0.0.1:port (and [::1]:port, see listen_ipv6_loopback; the first port of the
  // range that binds, see port_tries) and starts the threads. Every socket of the server is kept
  // from the programs the process starts (close-on-exec; not inheritable on Windows). Throws
  // std::runtime_error when no port of the range can be bound (the text names the first port and
  // its failure) or the server was started before.
  //
  // Failures on the server's threads (an allocation that fails in a handler's continuation, say)
  // end the connection they happened on, never the process.
  void start();

  // Closes the listener and every open connection (answers being delayed are not sent), and joins
  // the threads. Idempotent; never throws. Must not be called from the handler.
  void stop();

  // The bound port (after start()).
  uint16_t port() const;

  struct impl;

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace net
