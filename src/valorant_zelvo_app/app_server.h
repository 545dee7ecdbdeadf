#pragma once
// The local server of the pages: the files of web/ over HTTP and the bridge on the WebSocket
// endpoint /bridge, on the loopback addresses only: 127.0.0.1, and ::1 on the same port where
// the system has IPv6 (the name "localhost" of the page address may resolve to either).
//
// Guards: a request whose Host is not localhost:PORT, 127.0.0.1:PORT or [::1]:PORT is refused
// (403), so a web site cannot reach the server through a rebound name; a request the browser
// marks as coming from another site (Sec-Fetch-Site) is refused (403); every answer forbids
// framing (see static_files.h); a bridge upgrade whose Origin is not http://localhost:PORT or
// http://127.0.0.1:PORT is refused (403), so another site's page cannot call the operations.
// The Origin header only stops browsers: any other local program (of any user of the machine)
// sets it as it likes. So every start has a secret of its own, carried in the page address
// (page_address) and required on the bridge upgrade ("/bridge?token=SECRET", compared in
// constant time); an upgrade without it, or with another, is refused (403) before it is a
// bridge at all. A refused connection changes nothing else: its end does not end the program.
//
// Bridge messages are bounded by max_message_bytes. A larger one is read to its end and dropped
// (only its start is kept), and answered with an error carrying the call's id
// (bridge_protocol.h); so is a message whose memory cannot be had. The bridge stays open. Every
// message is answered, and no message ends the program: only the end of a page's bridge
// connection does (on_bridge_closed).
//
// Calls run on a pool of CALL_WORKERS threads with a queue of MAX_QUEUED_CALLS (call_pool.h),
// off the server's I/O threads, so a slow operation (an export, a dialog) never holds up the
// pages' other calls; a call that finds the queue full is answered with an error at once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "valorant_zelvo_app/bridge_secret.h"
#include "valorant_zelvo_app/call_pool.h"

namespace valorant_zelvo_app {

// The largest bridge message a page may send. The biggest a page sends is the wallpaper video:
// the page records it as WebM at 3 Mbit/s (share.js), and a browser's encoder may overshoot
// that on busy frames, so a minute at up to 6 Mbit/s is 45 MB, 60 MB in Base64 inside the data
// text, plus the call's few bytes of JSON. A saved snapshot (save_json) stays well below that.
// 64 MiB holds such a minute and no more: a message is held up to about three times over while
// it is read and parsed, so a larger limit would only let a page ask for memory the program may
// not have.
inline constexpr std::size_t MAX_BRIDGE_MESSAGE = 64u << 20;

// Connections the page server keeps open at once; the browser opens half a dozen and the bridge.
// Beyond it the connection waiting longest for a request is closed (net/http_server.h), so held
// half-open connections cannot keep the page out, and the descriptors stay well within the usual
// limit of 1024 beside the program's own files and downloads.
inline constexpr int MAX_PAGE_CONNECTIONS = 64;
// A connection that has not sent a whole request after this is closed.
inline constexpr int PAGE_REQUEST_TIMEOUT_S = 20;

struct app_server_options {
  std::filesystem::path web_root;
  uint16_t port = 0;   // 0: an ephemeral port (tests)
  int port_tries = 1;  // ports tried from `port` on; the first that binds is served
  // Called on a server thread whenever a page's bridge connection has ended.
  std::function<void()> on_bridge_closed;
  std::size_t max_message_bytes = MAX_BRIDGE_MESSAGE;
  int call_workers = CALL_WORKERS;
  std::size_t max_queued_calls = MAX_QUEUED_CALLS;
};

// "http://localhost:PORT/app_ui.html?token=SECRET": the start page with the bridge's secret.
std::string page_address(uint16_t port, std::string_view secret);

class app_server {
 public:
  // Takes a fresh bridge secret and starts the call workers. Throws std::runtime_error when
  // either fails.
  explicit app_server(app_server_options options);
  ~app_server();  // stop()
  app_server(const app_server&) = delete;
  app_server& operator=(const app_server&) = delete;

  // Binds 127.0.0.1 (and ::1 where the system has IPv6) on the first port of the range that
  // binds, and starts serving. Throws std::runtime_error when no port can be bound (or the
  // server was started before).
  void start();

  // Drops the calls still queued, waits for the running ones, then closes the server and every
  // connection. Idempotent; never throws. Not to be called from on_bridge_closed.
  void stop();

  // The bound port (after start()).
  uint16_t port() const;
  // The secret the bridge upgrade must carry; never logged by the server.
  const std::string& bridge_secret() const;

  struct impl;

 private:
  std::shared_ptr<impl> impl_;
};

}  // namespace valorant_zelvo_app
