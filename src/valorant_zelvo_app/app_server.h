#pragma once
// The local server of the pages: the files of web/ over HTTP and the bridge on the WebSocket
// endpoint /bridge, on the loopback addresses only: 127.0.0.1, and ::1 on the same port where
// the system has IPv6 (the name "localhost" of the page address may resolve to either).
//
// Guards: a request whose Host is not localhost:PORT, 127.0.0.1:PORT or [::1]:PORT is refused
// (403), so a web site cannot reach the server through a rebound name; a request the browser
// marks as coming from another site (Sec-Fetch-Site) is refused (403); every answer forbids
// framing (see static_files.h); a bridge upgrade whose Origin is not http://localhost:PORT or
// http://127.0.0.1:PORT is refused (403), so another site's page cannot call the operations; a
// refused connection changes nothing else.
//
// Bridge messages are bounded by max_message_bytes. A larger one is read to its end and dropped
// (only its start is kept), and answered with an error carrying the call's id
// (bridge_protocol.h); the bridge stays open. Every message is answered, and no message ends
// the program: only the end of a page's bridge connection does (on_bridge_closed).
//
// Each call runs on a thread of its own, off the server's I/O threads, so a slow operation (an
// export, a dialog) never holds up the pages' other calls.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace valorant_zelvo_app {

// The largest bridge message a page may send. A wallpaper video travels as Base64 in one: a
// canvas recorded to WebM at 4K runs at about 8 to 12 Mbit/s, so five minutes make some 300 to
// 450 MB, and Base64 adds a third. 512 MiB carries a few minutes of 4K video with room to spare,
// while a message above it is refused with an answer instead of being held in memory.
inline constexpr std::size_t MAX_BRIDGE_MESSAGE = 512u << 20;

struct app_server_options {
  std::filesystem::path web_root;
  uint16_t port = 0;  // 0: an ephemeral port (tests)
  // Called on a server thread whenever a page's bridge connection has ended.
  std::function<void()> on_bridge_closed;
  std::size_t max_message_bytes = MAX_BRIDGE_MESSAGE;
};

class app_server {
 public:
  explicit app_server(app_server_options options);
  ~app_server();  // stop()
  app_server(const app_server&) = delete;
  app_server& operator=(const app_server&) = delete;

  // Binds 127.0.0.1:port (and [::1]:port where the system has IPv6) and starts serving. Throws
  // std::runtime_error when the port cannot be bound (or the server was started before).
  void start();

  // Waits for the calls still running, then closes the server and every connection. Idempotent;
  // never throws. Not to be called from on_bridge_closed.
  void stop();

  // The bound port (after start()).
  uint16_t port() const;

  struct impl;

 private:
  std::shared_ptr<impl> impl_;
};

}  // namespace valorant_zelvo_app
