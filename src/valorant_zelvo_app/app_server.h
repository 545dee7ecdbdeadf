#pragma once
// The local server of the pages: the files of web/ over HTTP and the bridge on the WebSocket
// endpoint /bridge, both on 127.0.0.1 only.
//
// Guards: a request whose Host is not localhost:PORT or 127.0.0.1:PORT is refused (403), so a
// web site cannot reach the server through a rebound name; a bridge upgrade whose Origin is not
// http://localhost:PORT or http://127.0.0.1:PORT is refused (403), so another site's page
// cannot call the operations; a refused connection changes nothing else. Bridge messages are
// bounded by max_message_bytes.
//
// Each call runs on a thread of its own, off the server's I/O threads, so a slow operation (an
// export, a dialog) never holds up the pages' other calls.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace valorant_zelvo_app {

// The largest bridge message a page may send (a wallpaper video travels as Base64 in one).
inline constexpr std::size_t MAX_BRIDGE_MESSAGE = 128u << 20;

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

  // Binds 127.0.0.1:port and starts serving. Throws std::runtime_error when the port cannot be
  // bound (or the server was started before).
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
