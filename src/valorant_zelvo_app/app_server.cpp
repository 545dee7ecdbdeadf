#include "valorant_zelvo_app/app_server.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "common/error_boundary.h"
#include "net/http_server.h"
#include "net/websocket.h"
#include "valorant_zelvo_app/bridge_protocol.h"
#include "valorant_zelvo_app/dispatcher.h"
#include "valorant_zelvo_app/resources.h"
#include "valorant_zelvo_app/static_files.h"

namespace valorant_zelvo_app {

namespace {

namespace json = boost::json;

constexpr const char* BRIDGE_PATH = "/bridge";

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

std::string page_address(uint16_t port, std::string_view secret) {
  return "http://localhost:" + std::to_string(port) + "/" + START_PAGE +
         "?token=" + std::string(secret);
}

struct app_server::impl {
  app_server_options options;
  std::string secret = new_bridge_secret();
  std::unique_ptr<call_pool> calls;
  std::unique_ptr<net::http_server> server;

  bool is_own_origin(const std::string* origin) const {
    if (!origin) return false;
    std::string p = std::to_string(server->port());
    return *origin == "http://localhost:" + p || *origin == "http://127.0.0.1:" + p;
  }

  // A message of the page: parsed on the I/O thread, run on the pool.
  void on_message(const net::websocket_ptr& connection, std::string text) {
    std::variant<bridge_call, std::string> parsed;
    try {
      parsed = parse_bridge_message(text);
    } catch (const std::bad_alloc&) {
      connection->send_text(out_of_memory_message(text));
      return;
    }
    if (auto* refusal = std::get_if<std::string>(&parsed)) {
      connection->send_text(std::move(*refusal));
      return;
    }
    // The text is no longer needed; a large one is given back before the call runs.
    std::string().swap(text);
    auto call = std::make_shared<bridge_call>(std::get<bridge_call>(std::move(parsed)));
    std::function<void()> task = [connection, call] { run_call(connection, *call); };
    if (!calls->submit(task)) {
      connection->send_text(
          error_message(call->id, "Zu viele Aufrufe auf einmal – versuche es gleich noch einmal."));
    }
  }

  net::websocket_decision decide_upgrade(const net::http_request& req) {
    if (req.path() != BRIDGE_PATH)
      return net::websocket_decision::refuse(net::http_response::text(404, "not found\n"));
    if (is_foreign_fetch(req) || !is_own_origin(req.header("Origin"))) {
      return net::websocket_decision::refuse(net::http_response::text(403, "forbidden origin\n"));
    }
    if (!secret_matches(net::query_param(req.query(), "token").value, secret)) {
      return net::websocket_decision::refuse(net::http_response::text(403, "forbidden\n"));
    }
    net::websocket_handlers handlers;
    handlers.message_limit = options.max_message_bytes;
    handlers.on_message = [this](const net::websocket_ptr& connection, std::string text) {
      on_message(connection, std::move(text));
    };
    handlers.on_oversized = [limit = options.max_message_bytes](
                                const net::websocket_ptr& connection, std::string prefix,
                                net::oversize_reason why) {
      connection->send_text(why == net::oversize_reason::over_limit
                                ? oversized_message(prefix, limit)
                                : out_of_memory_message(prefix));
    };
    handlers.on_close = [on_closed = options.on_bridge_closed](const net::websocket_ptr&) {
      if (on_closed) on_closed();
    };
    return net::websocket_decision::accept(std::move(handlers));
  }
};

app_server::app_server(app_server_options options) : impl_(std::make_shared<impl>()) {
  impl_->options = std::move(options);
  impl_->calls =
      std::make_unique<call_pool>(impl_->options.call_workers, impl_->options.max_queued_calls);
  net::server_options so;
  so.port = impl_->options.port;
  so.port_tries = impl_->options.port_tries;
  so.threads = 2;
  so.require_local_host = true;
  so.listen_ipv6_loopback = true;
  so.max_connections = MAX_PAGE_CONNECTIONS;
  so.idle_timeout_s = PAGE_REQUEST_TIMEOUT_S;
  impl* self = impl_.get();
  so.websocket = [self](const net::http_request& req) { return self->decide_upgrade(req); };
  impl_->server = std::make_unique<net::http_server>(
      so, [self, root = impl_->options.web_root](const net::http_request& req) {
        net::http_response out = serve_static(root, req, self->server->port());
        // The page's address carries the bridge's secret: it must not travel on to the hosts
        // of the images the page shows.
        out.headers.emplace_back("Referrer-Policy", "no-referrer");
        return out;
      });
}

app_server::~app_server() { stop(); }

void app_server::start() { impl_->server->start(); }

void app_server::stop() {
  impl_->calls->shutdown();
  impl_->server->stop();
}

uint16_t app_server::port() const { return impl_->server->port(); }

const std::string& app_server::bridge_secret() const { return impl_->secret; }

}  // namespace valorant_zelvo_app
