#pragma once
// Internal to the net library: hands an accepted upgrade over from the HTTP session to the
// WebSocket session (websocket.cpp). Included only by http_server.cpp and websocket.cpp.

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <memory>

#include "net/websocket.h"

namespace net::detail {

// Completes the WebSocket handshake for `request` on `stream` and runs the connection with
// `handlers` until it ends. Returns at once; the session keeps itself alive, and `slot` (the
// server's count of the connection) with it.
void start_websocket_session(boost::beast::tcp_stream&& stream,
                             boost::beast::http::request<boost::beast::http::string_body>&& request,
                             websocket_handlers handlers, std::shared_ptr<void> slot);

}  // namespace net::detail
