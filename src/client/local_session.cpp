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

namespace json = boost::json;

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

bool is_client_version(std::string_view text) {
  constexpr std::string_view PREFIX = "release-";
  constexpr std::string_view SHIPPING = "-shipping-";
  if (!common::starts_with(text, PREFIX)) return false;
  std::string_view rest = text.substr(PREFIX.size());
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (rest.size() < 5 || !digit(rest[0]) || !digit(rest[1]) || rest[2] != '.' || !digit(rest[3]) ||
      !digit(rest[4])) {
    return false;
  }
  rest = rest.substr(5);
  return common::starts_with(rest, SHIPPING) && rest.size() > SHIPPING.size();
}

external_session external_session_from(const boost::json::value& answer) {
  constexpr std::string_view DEPLOYMENT = "-ares-deployment=";
  external_session out;
  if (!answer.is_object()) return out;
  for (const auto& entry : answer.get_object()) {
    if (common::find_text(entry.value(), "productId") !=
        std::optional<std::string_view>("valorant"))
      continue;
    if (auto version = common::find_text(entry.value(), "version");
        version && is_client_version(*version)) {
      out.version = std::string(*version);
    }
    const json::object& launch = common::get_object(entry.value(), "launchConfiguration");
    for (const json::value& argument : common::get_array(launch, "arguments")) {
      if (!argument.is_string() || !common::starts_with(argument.get_string(), DEPLOYMENT)) {
        continue;
      }
      std::string region =
          common::to_lower_ascii(std::string_view(argument.get_string()).substr(DEPLOYMENT.size()));
      bool letters = !region.empty() && region.size() <= 16;
      for (char c : region) letters = letters && c >= 'a' && c <= 'z';
      if (letters) out.region = std::move(region);
      break;
    }
    break;
  }
  return out;
}

external_session get_external_session(const lock_record& lock) {
  try {
    return external_session_from(
        SESSION().request_json(local_api_request(lock, "/product-session/v1/external-sessions")));
  } catch (const std::exception&) {
    // Older clients and a client between games tell nothing; the catalogue stands in.
    return {};
  }
}

std::string services_version(const external_session& running) {
  return running.version ? *running.version : get_client_version();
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
