#pragma once
// The game-services emulator, usable in-process (tests) and from its command line.
//
// It stands in for the Riot Client's local API (HTTPS, self-signed certificate, Basic
// authentication with the lockfile's password) and for the web services the system calls:
// player data and shared content per region, the content catalogue, images, the update manifest
// and the download page (plain HTTP, one port). Every answer comes from a world folder (see
// tools/emulator/README.md); fault switches bend chosen routes, and every request received is
// logged.
//
//   emulator::emulator_server srv({.world = dir, .localappdata = tmp});
//   srv.start();            // both listeners on ephemeral ports of 127.0.0.1, lockfile written
//   common::use_settings(srv.client_settings(common::current_settings()));  // a client here
//   ... srv.requests() ... srv.set_fault(emulator::fault::parse("GET /pd/*/store/* status=503"));
//   srv.stop();             // listeners closed, lockfile removed (also done by the destructor)
//
// Threading: the server answers on its own threads. requests(), clear_requests(), set_fault()
// and clear_faults() may be called from any thread at any time.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/settings.h"

namespace emulator {

// What a fault does to one matching request.
enum class fault_kind {
  pass,      // the normal answer from the world
  status,    // an answer with `status` and a JSON error body (200 counts as pass)
  drop,      // the connection is closed without an answer
  not_json,  // status 200 with a body that is not JSON
  // status 200 with valid JSON of the wrong shape: where the normal answer is a JSON object, an
  // array; otherwise (an array, an image) an object without any of the expected members
  wrong_shape,
  redirect,  // status 302 with `Location: <location>`
};

struct fault_action {
  fault_kind kind = fault_kind::pass;
  int status = 0;          // for fault_kind::status
  std::string location{};  // for fault_kind::redirect
};

// One fault switch. A request matches when its method equals `method` ("*" matches every
// method) and its path (without the query) matches the glob `path`, where "*" stands for any run
// of characters, "/" included, and "?" for one character.
//
// The n-th matching request (counted from 0, per switch) gets steps[n] while n < steps.size(),
// and `then` afterwards. So a single status for every request is {steps = {}, then = status}, and
// "503, 503, then normal" is {steps = {503, 503}, then = pass}.
struct fault {
  std::string method = "*";
  std::string path = "*";
  std::vector<fault_action> steps{};
  fault_action then{};
  std::optional<int> retry_after_s{};  // Retry-After header on every answer with a fault status
  std::chrono::milliseconds delay{0};  // pause before every matching answer (or drop)

  // Parses the command-line form, e.g.
  //   "GET /pd/*/store/v1/wallet/* status=503"
  //   "POST /pd/*/store/v3/storefront/* sequence=503,503,200 retry-after=2"
  //   "* /images/* delay=1500"      "GET /update/manifest.json drop"
  //   "GET /catalogue/v1/version not-json"     "GET /pd/* sequence=drop,not-json,200"
  //   "GET /images/moved/* redirect=http://127.0.0.1:9/elsewhere.png"
  // METHOD and PATH come first, then any of: status=N, sequence=A,B,... (each a status, "drop",
  // "not-json", "wrong-shape" or "ok"), drop, not-json, wrong-shape, redirect=URL, retry-after=S,
  // delay=MS.
  // Throws std::invalid_argument naming the problem when the text has another form.
  static fault parse(std::string_view text);

  // Whether this switch applies to a request with that method and path (no query).
  bool matches(std::string_view request_method, std::string_view request_path) const;
};

// Matches `text` against a glob of "*" (any run of characters) and "?" (one character).
bool glob_match(std::string_view glob, std::string_view text);

// One request as the emulator received it. Secrets (Authorization, the password, tokens) are
// never logged.
struct logged_request {
  std::string method{};    // "GET", "POST", ...
  std::string path{};      // the request target: path with query, as sent
  int64_t time_ms = 0;     // receipt, epoch milliseconds
  int status = 0;          // the status answered; 0 when the connection was dropped
  bool local_api = false;  // received on the local client API (HTTPS) port
  std::string body{};      // the request body (the storefront POST sends "{}")
};

struct emulator_options {
  std::filesystem::path world{};  // the world folder (must hold world.json)
  // The folder standing in for %LOCALAPPDATA%; empty: the LOCALAPPDATA environment variable
  // (the working folder when unset). The lockfile goes to
  // <localappdata>/Riot Games/Riot Client/Config/lockfile.
  std::filesystem::path localappdata{};
  uint16_t http_port = 0;               // plain HTTP services; 0: an ephemeral port
  uint16_t local_port = 0;              // local client API (HTTPS); 0: an ephemeral port
  std::filesystem::path request_log{};  // empty: no log file; else one JSON object per line
  std::vector<fault> faults{};          // in force from the start, after those of faults.json
  bool write_lockfile = true;
  int threads = 4;  // threads answering the plain HTTP port
};

// The player and client described by world.json.
struct world_player {
  std::string puuid{};
  std::string game_name{};
  std::string game_tag{};
  std::string region{};
  std::string access_token{};
  std::string entitlement_token{};
  std::string client_version{};
};

class emulator_server {
 public:
  explicit emulator_server(emulator_options options);
  ~emulator_server();  // stop()
  emulator_server(const emulator_server&) = delete;
  emulator_server& operator=(const emulator_server&) = delete;

  // Reads world.json and faults.json, generates the certificate, binds both listeners on
  // 127.0.0.1, opens the request log and writes the lockfile. Throws std::runtime_error (world
  // missing or invalid, port taken, file not writable, called twice); after a failure nothing is
  // left running and no lockfile is left behind.
  void start();

  // Closes both listeners and every open connection, joins the threads and removes the lockfile
  // (when it still holds what this server wrote). Idempotent; never throws.
  void stop();

  bool running() const;

  // "http://127.0.0.1:P", the plain-HTTP base of every service (valid after start()).
  std::string http_base() const;
  // "https://127.0.0.1:Q", the local client API (the lockfile's port).
  std::string local_base() const;
  uint16_t http_port() const;
  uint16_t local_port() const;
  // The local client API password written to the lockfile (for tests; never log it).
  const std::string& password() const;
  std::filesystem::path lockfile_path() const;
  const world_player& player() const;

  // The five settings for a client, in this order: ZELVO_PD_URL, ZELVO_SHARED_URL,
  // ZELVO_CATALOGUE_URL, ZELVO_UPDATE_URL, ZELVO_DOWNLOAD_URL.
  std::vector<std::pair<std::string, std::string>> env() const;
  // `base` with the same five addresses and, when the options name a folder for it, the local
  // app data folder with the lockfile: installed (common::use_settings), an in-process client
  // finds this server.
  common::settings client_settings(common::settings base) const;

  // A copy of the requests received so far, oldest first.
  std::vector<logged_request> requests() const;
  void clear_requests();

  // Adds a fault switch, or replaces the one with the same method and path (its request count
  // starts anew). When several switches match a request, the one set last applies.
  void set_fault(const fault& f);
  void clear_faults();

  struct impl;

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace emulator
