#include "emulator/emulator.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "common/json.h"
#include "common/paths.h"
#include "emulator/fault_table.h"
#include "emulator/lockfile.h"
#include "emulator/request_log.h"
#include "emulator/routes.h"
#include "emulator/tls_identity.h"
#include "emulator/tls_listener.h"
#include "emulator/world.h"
#include "net/http_server.h"

namespace emulator {

namespace {

constexpr std::string_view NOT_JSON_BODY =
    "<html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1></body></html>\n";

// A well-formed JSON answer that no reader expects: where the normal answer is an object, an
// array; for anything else (an array, an image) an object none of whose members a reader reads.
net::http_response wrong_shape_of(const net::http_response& normal) {
  auto parsed = common::try_parse_json(normal.body);
  // A body that does not parse counts as not an object, so {"a": 1} is answered with an array,
  // while [1, 2] or image bytes are answered with an object.
  const bool object = parsed && parsed->is_object();
  return net::http_response::json(
      200, object ? R"([{"unexpected": "wrong-shape"}])" : R"({"unexpected": "wrong-shape"})");
}

int64_t epoch_ms_now() {
  // The log records when a request really arrived, whatever clock a test has set for the code
  // under test.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct emulator_server::impl {
  emulator_options options;

  // Held for the whole of start and stop, so running() waits for either to finish; handle does not
  // take it and relies on ready instead.
  std::mutex lifecycle;  // start / stop
  // Stays true after stop and after a failed start, which is what makes a second start throw.
  bool started = false;
  bool running = false;
  // Set once everything a request may read is in place; requests arriving earlier (possible only
  // on a fixed port) are told to come again.
  std::atomic<bool> ready{false};

  route_context ctx;
  fault_table faults;
  request_log log;
  std::unique_ptr<net::http_server> http;
  // The local client API: a plain server on an ephemeral port behind the TLS front whose port
  // the lockfile names.
  std::unique_ptr<net::http_server> local;
  std::unique_ptr<tls_listener> local_tls;
  std::filesystem::path lockfile;
  std::string lockfile_content;
  bool lockfile_written = false;

  net::http_response handle(const net::http_request& req, bool local_api);
  void shut_down();
};

net::http_response emulator_server::impl::handle(const net::http_request& req, bool local_api) {
  int64_t received = epoch_ms_now();
  net::http_response res;
  if (!ready.load(std::memory_order_acquire)) {
    res = error_response(503, "STARTING", "the emulator is starting");
  } else {
    fault_decision d = faults.decide(req.method, req.path());
    try {
      switch (d.action.kind) {
        case fault_kind::pass:
          res = local_api ? answer_local_api(ctx, req) : answer_services(ctx, req);
          break;
        case fault_kind::status:
          res = error_response(d.action.status, "EMULATED_FAULT", "answer set by a fault switch");
          if (d.retry_after_s)
            res.headers.emplace_back("Retry-After", std::to_string(*d.retry_after_s));
          break;
        case fault_kind::drop:
          res.drop_connection = true;
          break;
        case fault_kind::not_json:
          res =
              net::http_response::text(200, std::string(NOT_JSON_BODY), "text/html; charset=utf-8");
          break;
        case fault_kind::redirect:
          res = net::http_response::text(302, "moved", "text/plain; charset=utf-8");
          res.headers.emplace_back("Location", d.action.location);
          break;
        case fault_kind::wrong_shape:
          res = wrong_shape_of(local_api ? answer_local_api(ctx, req) : answer_services(ctx, req));
          break;
      }
    } catch (const std::exception& e) {
      res = error_response(500, "INTERNAL_ERROR", e.what());
    }
    res.delay = d.delay;
  }
  log.append({req.method, req.target, received, res.drop_connection ? 0 : res.status, local_api,
              req.body});
  return res;
}

void emulator_server::impl::shut_down() {
  ready.store(false, std::memory_order_release);
  if (http) http->stop();
  if (local_tls) local_tls->stop();
  if (local) local->stop();
  if (lockfile_written) remove_lockfile_if_ours(lockfile, lockfile_content);
  lockfile_written = false;
  log.close_file();
}

emulator_server::emulator_server(emulator_options options) : impl_(std::make_unique<impl>()) {
  impl_->options = std::move(options);
}

emulator_server::~emulator_server() { stop(); }

void emulator_server::start() {
  auto& s = *impl_;
  std::lock_guard lock(s.lifecycle);
  if (s.started) throw std::runtime_error("emulator: started twice");
  s.started = true;
  try {
    s.ctx.world = s.options.world;
    s.ctx.player = read_world_player(s.options.world);

    std::filesystem::path faults_file = s.options.world / "faults.json";
    std::error_code ec;
    if (std::filesystem::is_regular_file(faults_file, ec)) {
      try {
        for (const auto& f : faults_from_json(common::parse_json(common::read_file(faults_file))))
          s.faults.set(f);
      } catch (const std::exception& e) {
        throw std::runtime_error(std::string("emulator: faults.json: ") + e.what());
      }
    }
    for (const auto& f : s.options.faults) s.faults.set(f);

    s.ctx.password = random_password();
    if (!s.options.request_log.empty()) s.log.open_file(s.options.request_log);

    net::server_options http_opts;
    http_opts.port = s.options.http_port;
    http_opts.threads = s.options.threads;
    s.http = std::make_unique<net::http_server>(
        http_opts, [&s](const net::http_request& req) { return s.handle(req, false); });
    s.http->start();
    s.ctx.base = "http://127.0.0.1:" + std::to_string(s.http->port());

    net::server_options local_opts;
    local_opts.threads = 2;
    s.local = std::make_unique<net::http_server>(
        local_opts, [&s](const net::http_request& req) { return s.handle(req, true); });
    s.local->start();
    s.local_tls = std::make_unique<tls_listener>(make_self_signed_identity("127.0.0.1"),
                                                 s.local->port(), s.options.local_port);
    s.local_tls->start();

    if (s.options.write_lockfile) {
      s.lockfile = lockfile_location(s.options.localappdata);
      s.lockfile_content =
          lockfile_text(common::current_process_id(), s.local_tls->port(), s.ctx.password);
      common::write_file_atomic(s.lockfile, s.lockfile_content);
      s.lockfile_written = true;
    }
    s.ready.store(true, std::memory_order_release);
    s.running = true;
  } catch (const std::exception& e) {
    s.shut_down();
    throw std::runtime_error(e.what());
  }
}

void emulator_server::stop() {
  auto& s = *impl_;
  std::lock_guard lock(s.lifecycle);
  if (!s.running) return;
  s.shut_down();
  s.running = false;
}

bool emulator_server::running() const {
  std::lock_guard lock(impl_->lifecycle);
  return impl_->running;
}

std::string emulator_server::http_base() const { return impl_->ctx.base; }

std::string emulator_server::local_base() const {
  return "https://127.0.0.1:" + std::to_string(local_port());
}

uint16_t emulator_server::http_port() const { return impl_->http ? impl_->http->port() : 0; }

uint16_t emulator_server::local_port() const {
  return impl_->local_tls ? impl_->local_tls->port() : 0;
}

const std::string& emulator_server::password() const { return impl_->ctx.password; }

std::filesystem::path emulator_server::lockfile_path() const {
  return lockfile_location(impl_->options.localappdata);
}

const world_player& emulator_server::player() const { return impl_->ctx.player; }

std::vector<std::pair<std::string, std::string>> emulator_server::env() const {
  const common::settings s = client_settings({});
  return {
      {"ZELVO_PD_URL", s.pd_url},
      {"ZELVO_SHARED_URL", s.shared_url},
      {"ZELVO_CATALOGUE_URL", s.catalogue_url},
      {"ZELVO_UPDATE_URL", s.update_url},
      {"ZELVO_DOWNLOAD_URL", s.download_url},
  };
}

common::settings emulator_server::client_settings(common::settings base) const {
  const std::string& b = impl_->ctx.base;
  base.pd_url = b + "/pd/{shard}";
  base.shared_url = b + "/shared/{shard}";
  base.catalogue_url = b + "/catalogue";
  base.update_url = b + "/update/manifest.json";
  base.download_url = b + "/download";
  if (!impl_->options.localappdata.empty()) base.local_app_data = impl_->options.localappdata;
  return base;
}

std::vector<logged_request> emulator_server::requests() const { return impl_->log.entries(); }

void emulator_server::clear_requests() { impl_->log.clear(); }

void emulator_server::set_fault(const fault& f) { impl_->faults.set(f); }

void emulator_server::clear_faults() { impl_->faults.clear(); }

}  // namespace emulator
