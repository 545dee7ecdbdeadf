/*
 * Serves the pages' files and their bridge from one HTTP server. An upgrade request passes the
 * path and origin checks in decide_upgrade(); after that each message is parsed and either
 * answered at once with a refusal or handed to a new detached thread, where run_call() dispatches
 * the operation and sends progress and the result over the connection. A shared counter tracks
 * those threads, and stop() waits for it to reach zero before it stops the server.
 */
#include "valorant_zelvo_app/app_server.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "common/error_boundary.h"
#include "net/http_server.h"
#include "net/websocket.h"
#include "valorant_zelvo_app/bridge_protocol.h"
#include "valorant_zelvo_app/dispatcher.h"
#include "valorant_zelvo_app/static_files.h"

namespace valorant_zelvo_app {

namespace {

namespace json = boost::json;

constexpr const char* BRIDGE_PATH = "/bridge";

// The calls running on their own threads, so that stop() can wait for them: a call still
// running would otherwise send on a connection whose server is gone.
struct running_calls {
  std::mutex mutex;
  std::condition_variable idle;
  int count = 0;

  void begin() {
    std::lock_guard lock(mutex);
    ++count;
  }
  void end() {
    std::lock_guard lock(mutex);
    --count;
    idle.notify_all();
  }
  void wait_idle() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return count == 0; });
  }
};

// One call from a page: run the operation, send its progress and its result.
void run_call(const net::websocket_ptr& connection, const bridge_call& call) {
  // The answer is built inside the try block and sent after it, so a failure in the operation or
  // in building the result becomes the one final answer instead of escaping the detached thread
  // and ending the program.
  std::string answer;
  try {
    json::value result = dispatch(call.op, call.args, [&](const std::string& text) {
      connection->send_text(progress_message(call.id, text));
    });
    answer = result_message(call.id, std::move(result));
  } catch (...) {
    answer = error_message(call.id, common::current_error_description());
  }
  connection->send_text(std::move(answer));
}

}  // namespace

struct app_server::impl {
  app_server_options options;
  std::unique_ptr<net::http_server> server;
  // Shared because the message handlers and call threads hold copies, so the counter stays valid
  // for whichever of them finishes last.
  std::shared_ptr<running_calls> calls = std::make_shared<running_calls>();

  bool is_own_origin(const std::string* origin) const {
    if (!origin) return false;
    std::string p = std::to_string(server->port());
    return *origin == "http://localhost:" + p || *origin == "http://127.0.0.1:" + p;
  }

  net::websocket_decision decide_upgrade(const net::http_request& req) {
    if (req.path() != BRIDGE_PATH)
      return net::websocket_decision::refuse(net::http_response::text(404, "not found\n"));
    if (is_foreign_fetch(req) || !is_own_origin(req.header("Origin"))) {
      return net::websocket_decision::refuse(net::http_response::text(403, "forbidden origin\n"));
    }
    net::websocket_handlers handlers;
    handlers.message_limit = options.max_message_bytes;
    handlers.on_message = [calls = calls](const net::websocket_ptr& connection, std::string text) {
      auto parsed = parse_bridge_message(text);
      // The parser yields either a call or a ready-made answer to an unusable message.
      if (auto* refusal = std::get_if<std::string>(&parsed)) {
        connection->send_text(std::move(*refusal));
        return;
      }
      // Copied before `parsed` is moved into the thread's closure, since the catch block below
      // still needs the id.
      const json::value id = std::get<bridge_call>(parsed).id;
      // Counted before the thread exists, or stop() could see zero while a call is just starting.
      // If the thread cannot be created, the catch block takes the count back.
      calls->begin();
      try {
        std::thread([calls, conn = connection,
                     call = std::get<bridge_call>(std::move(parsed))]() mutable {
          run_call(conn, call);
          // Nothing of the call may outlive end(): stop() tears the server down after it.
          conn.reset();
          call = {};
          calls->end();
        }).detach();
      } catch (...) {
        calls->end();
        connection->send_text(error_message(id, "Aufruf konnte nicht gestartet werden"));
      }
    };
    handlers.on_oversized = [limit = options.max_message_bytes](
                                const net::websocket_ptr& connection, std::string prefix) {
      connection->send_text(oversized_message(prefix, limit));
    };
    handlers.on_close = [on_closed = options.on_bridge_closed](const net::websocket_ptr&) {
      if (on_closed) on_closed();
    };
    return net::websocket_decision::accept(std::move(handlers));
  }
};

app_server::app_server(app_server_options options) : impl_(std::make_shared<impl>()) {
  impl_->options = std::move(options);
  net::server_options so;
  so.port = impl_->options.port;
  so.threads = 2;
  so.require_local_host = true;
  so.listen_ipv6_loopback = true;
  // A plain pointer, because the server belongs to impl: capturing the shared_ptr in its handlers
  // would form a cycle that is never freed.
  impl* self = impl_.get();
  so.websocket = [self](const net::http_request& req) { return self->decide_upgrade(req); };
  impl_->server = std::make_unique<net::http_server>(
      so, [self, root = impl_->options.web_root](const net::http_request& req) {
        return serve_static(root, req, self->server->port());
      });
}

app_server::~app_server() { stop(); }

void app_server::start() { impl_->server->start(); }

void app_server::stop() {
  // Blocks as long as the slowest running call takes; there is no time limit.
  impl_->calls->wait_idle();
  impl_->server->stop();
}

uint16_t app_server::port() const { return impl_->server->port(); }

}  // namespace valorant_zelvo_app
