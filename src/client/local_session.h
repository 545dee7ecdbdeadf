#pragma once
// The local client session: the Riot Client's lockfile, the tokens and Riot ID from its local
// API, the client version from the catalogue, and the header set of every player-data call.
//
// Secrets (the lockfile password, the tokens) are held in `secret`, which has no text or JSON
// form: they can be sent in a request and nothing else, so they never reach an output, a log or
// a file by accident.

#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "client/http_session.h"

namespace client {

// A password or token. reveal() is for the one place that must send it.
class secret {
 public:
  secret() = default;
  explicit secret(std::string value) : value_(std::move(value)) {}
  const std::string& reveal() const { return value_; }
  bool empty() const { return value_.empty(); }

 private:
  std::string value_;
};

// The lockfile fields that are kept. `port` is digits in 1..65535 and `protocol` is "http" or
// "https" (checked by read_lockfile), so both are safe to put into an address.
struct lock_record {
  std::string port;
  secret password;
  std::string protocol;
};

struct token_record {
  secret access_token;
  secret entitlement_token;
  std::string puuid;
};

// Reads the lockfile below LOCALAPPDATA.
// Throws common::UserError("Lockfile nicht gefunden. ...") when there is no lockfile, and
// std::runtime_error when it does not hold exactly five ":"-separated fields, or its port is not
// a number in 1..65535, or its protocol is neither http nor https.
lock_record read_lockfile();

// The tokens from GET /entitlements/v1/token on the local API (loopback, Basic "riot:password",
// self-signed certificate accepted, 10 s). Throws common::RequestError on a request failure and
// std::runtime_error on a missing member.
token_record get_local_tokens(const lock_record& lock);

// "name#tag" from GET /chat/v1/session, or "" on any failure or when either part is empty.
std::string get_riot_id(const lock_record& lock);

// data.riotClientVersion of the catalogue's /v1/version (cache key "client_version", 6 hours).
// Throws when no answer can be had or the member is missing.
std::string get_client_version();

// What the running game tells about itself through the local API.
struct external_session {
  // The game's client version; nullopt unless it has the form of one (is_client_version).
  std::optional<std::string> version;
  // The region the game was started for (`-ares-deployment=<region>`), lower-cased; nullopt
  // unless it is one or more ASCII letters (it may become part of a host name).
  std::optional<std::string> region;
};

// True for "release-NN.NN-shipping-" followed by at least one more character, N a digit: the
// form of the catalogue's `riotClientVersion` ("release-10.09-shipping-13-3485043").
bool is_client_version(std::string_view text);

// The session of GET /product-session/v1/external-sessions whose `productId` is "valorant" (the
// first such in the answer's order): its `version` and the region of its
// `launchConfiguration.arguments`. Anything missing, null, of another type or of another form
// gives nullopt for that part. Never throws (except std::bad_alloc).
external_session external_session_from(const boost::json::value& answer);

// GET /product-session/v1/external-sessions on the local API (loopback, Basic "riot:password",
// self-signed certificate accepted, 10 s). Never throws: any failure gives an empty record.
external_session get_external_session(const lock_record& lock);

// The client version the services accept: the running game's, else (the game tells none of the
// right form) the catalogue's, which lags behind a new patch for hours to days. Throws what
// get_client_version throws.
std::string services_version(const external_session& running);

// The 168-character Base64 of the fixed client platform descriptor.
std::string client_platform_b64();

// Authorization, X-Riot-Entitlements-JWT, X-Riot-ClientPlatform, X-Riot-ClientVersion, in this
// order. The region is accepted and not used. The result carries the tokens: send it, never
// print it.
header_list build_headers(std::string_view region, const token_record& tokens,
                          std::string_view client_version);

}  // namespace client
