/*
 * Turns the lockfile into the credentials and headers needed for player-data calls. read_lockfile
 * yields a lock_record, from which local_api_request builds the authenticated requests that fetch
 * the tokens and the Riot ID through the shared SESSION(). The client version comes from the
 * catalogue by way of a cache instead and needs no lockfile. build_headers does no request of its
 * own: it only joins tokens and version already fetched with the fixed platform text.
 */
#include "client/local_session.h"

#include <stdexcept>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/encoding.h"
#include "common/errors.h"
#include "common/json.h"
#include "common/paths.h"
#include "common/text.h"

namespace client {

namespace {

constexpr long LOCAL_API_TIMEOUT_S = 10;
constexpr double CLIENT_VERSION_MAX_AGE_HOURS = 6;

// The local API: always the loopback address, Basic authentication as "riot", and its
// self-signed certificate accepted for these requests only.
http_request local_api_request(const lock_record& lock, std::string_view path) {
  http_request req;
  req.url = lock.protocol + "://127.0.0.1:" + lock.port + std::string(path);
  req.headers.emplace_back("Authorization",
                           "Basic " + common::base64_encode("riot:" + lock.password.reveal()));
  req.timeout_s = LOCAL_API_TIMEOUT_S;
  req.verify_tls = false;
  return req;
}

// The limit of five characters is tested first, so value never exceeds 99999 and cannot overflow.
// "0" and "65536" fail the range test, and a sign or a space fails the digit test.
bool is_port(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

lock_record read_lockfile() {
  const auto path = common::lockfile_path();
  std::error_code ec;
  // With an error_code, exists() returns false instead of throwing, so a path that cannot be
  // examined gives the same message as a missing lockfile.
  if (!std::filesystem::exists(path, ec)) {
    throw common::UserError(
        "Lockfile nicht gefunden. Ist Valorant/der Riot Client gerade geöffnet und eingeloggt?");
  }
  std::string content = common::read_file(path);
  auto fields = common::split(common::trim(content), ':');
  // The count must be checked before fields[2] to fields[4] are read. It is exact, so a further
  // ":" anywhere, even inside the password, is refused rather than shifting the later fields.
  if (fields.size() != 5) {
    throw std::runtime_error("Lockfile hat " + std::to_string(fields.size()) + " Felder statt 5");
  }
  // Port and protocol go into the local API's address, so only a real port and scheme pass.
  if (!is_port(fields[2])) throw std::runtime_error("Lockfile nennt keinen gültigen Port");
  if (fields[4] != "http" && fields[4] != "https") {
    throw std::runtime_error("Lockfile nennt kein gültiges Protokoll");
  }
  return {std::string(fields[2]), secret(std::string(fields[3])), std::string(fields[4])};
}

token_record get_local_tokens(const lock_record& lock) {
  boost::json::value answer =
      SESSION().request_json(local_api_request(lock, "/entitlements/v1/token"));
  // A missing member throws before the return, so a caller never gets a partly filled record.
  token_record tokens;
  tokens.access_token = secret(common::require_string(answer, "accessToken"));
  tokens.entitlement_token = secret(common::require_string(answer, "token"));
  tokens.puuid = common::require_string(answer, "subject");
  return tokens;
}

std::string get_riot_id(const lock_record& lock) {
  boost::json::value answer;
  // request_json reports transport failures, a status of 400 or more and a body that is not JSON
  // all as RequestError, so each of these ends as an empty ID.
  try {
    answer = SESSION().request_json(local_api_request(lock, "/chat/v1/session"));
  } catch (const common::RequestError&) {
    return {};
  }
  std::string name = common::get_string(answer, "game_name");
  std::string tag = common::get_string(answer, "game_tag");
  if (name.empty() || tag.empty()) return {};
  return name + "#" + tag;
}

std::string get_client_version() {
  boost::json::value answer = _cached_get_json(catalogue_url("/v1/version"), "client_version",
                                               CLIENT_VERSION_MAX_AGE_HOURS);
  return common::require_string(common::require_object(answer, "data"), "riotClientVersion");
}

std::string client_platform_b64() {
  // Serialised by hand: the exact bytes matter, since the services compare the header.
  static const std::string b64 = common::base64_encode(
      R"({"platformType": "PC", "platformOS": "Windows", "platformOSVersion": )"
      R"("10.0.19042.1.256.64bit", "platformChipset": "Unknown"})");
  return b64;
}

header_list build_headers(std::string_view /*region*/, const token_record& tokens,
                          std::string_view client_version) {
  return {
      {"Authorization", "Bearer " + tokens.access_token.reveal()},
      {"X-Riot-Entitlements-JWT", tokens.entitlement_token.reveal()},
      {"X-Riot-ClientPlatform", client_platform_b64()},
      {"X-Riot-ClientVersion", std::string(client_version)},
  };
}

}  // namespace client
