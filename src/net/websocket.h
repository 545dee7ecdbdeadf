#pragma once
// WebSocket connections taken over from the local HTTP server. A server whose options carry an
// upgrade handler (server_options::websocket) asks it about every upgrade request; the handler
// refuses with an ordinary HTTP answer or accepts with the handlers of the new connection.
// Beast stays out of this header.
//
// Threading: the handlers run on the connection's strand, one at a time per connection.
// send_text() and close() may be called from any thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/http_message.h"

namespace net {

class websocket_connection {
 public:
  virtual ~websocket_connection() = default;

  // Queues one text message; messages go out in the order queued. Ignored once the connection
  // has ended. Never throws (beyond std::bad_alloc).
  virtual void send_text(std::string message) = 0;

  // Starts a normal close (code 1000). Idempotent.
  virtual void close() = 0;

  // The target of the upgrade request ("/bridge").
  virtual const std::string& target() const = 0;
};

using websocket_ptr = std::shared_ptr<websocket_connection>;

// How much of the start of a message above the limit is kept for on_oversized: enough for the
// members a sender puts first (a call's id).
inline constexpr std::size_t OVERSIZED_PREFIX_BYTES = 4096;

// Why a message was not delivered whole.
enum class oversize_reason {
  over_limit,     // larger than message_limit
  out_of_memory,  // the memory to hold it could not be had
};

struct websocket_handlers {
  // One complete text or binary message.
  std::function<void(const websocket_ptr&, std::string message)> on_message;
  // A message that is not delivered, once it has been read to its end: one larger than
  // message_limit, or one whose memory could not be allocated. The connection stays open, the
  // message's bytes beyond the first OVERSIZED_PREFIX_BYTES are dropped as they arrive (memory
  // stays bounded by the limit), and this handler gets the kept start so that it can answer the
  // sender. Unset: such a message is dropped without a word.
  std::function<void(const websocket_ptr&, std::string prefix, oversize_reason why)> on_oversized;
  // Once, when the connection has ended for any reason: closed by either side, failed. Not
  // called for connections cut by http_server::stop().
  std::function<void(const websocket_ptr&)> on_close;
  std::size_t message_limit = 16u << 20;
};

// The upgrade handler's answer.
struct websocket_decision {
  std::optional<http_response> refusal;  // set: sent instead of the upgrade; the connection closes
  websocket_handlers handlers;           // used when accepted

  static websocket_decision refuse(http_response answer) {
    websocket_decision d;
    d.refusal = std::move(answer);
    return d;
  }
  static websocket_decision accept(websocket_handlers handlers) {
    websocket_decision d;
    d.handlers = std::move(handlers);
    return d;
  }
};

// Called with the upgrade request (after the server's own Host check); may run on several
// threads at once. A handler that throws refuses with 500.
using websocket_upgrade_handler = std::function<websocket_decision(const http_request&)>;

}  // namespace net
