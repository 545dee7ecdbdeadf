#include "export_inventory/client/local_session.h"

#include <stdexcept>

#include "common/encoding.h"
#include "common/errors.h"
#include "common/json.h"
#include "common/paths.h"
#include "common/text.h"
#include "export_inventory/client/response_cache.h"
#include "export_inventory/client/service_urls.h"

namespace export_inventory {

namespace {

constexpr long LOCAL_API_TIMEOUT_S = 10;
constexpr double CLIENT_VERSION_MAX_AGE_HOURS = 6;

// The local API: always the loopback address, Basic authentication as "riot", and its
// self-signed certificate accepted for these requests only.
http_request local_api_request(const boost::json::object& lock, std::string_view path) {
  http_request req;
  req.url = common::string_of(lock.at("protocol")) + "://127.0.0.1:" +
            common::string_of(lock.at("port")) + std::string(path);
  req.headers.emplace_back(
      "Authorization",
      "Basic " + common::base64_encode("riot:" + common::string_of(lock.at("password"))));
  req.timeout_s = LOCAL_API_TIMEOUT_S;
  req.verify_tls = false;
  return req;
}

}  // namespace

boost::json::object read_lockfile() {
  const auto path = common::lockfile_path();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    throw common::UserError(
        "Lockfile nicht gefunden. Ist Valorant/der Riot Client gerade geöffnet und eingeloggt?");
  }
  std::string content = common::read_file(path);
  auto fields = common::split(common::trim(content), ':');
  if (fields.size() != 5) {
    throw std::runtime_error("Lockfile hat " + std::to_string(fields.size()) +
                             " Felder statt 5");
  }
  boost::json::object lock;
  lock["port"] = fields[2];
  lock["password"] = fields[3];
  lock["protocol"] = fields[4];
  return lock;
}

boost::json::object get_local_tokens(const boost::json::object& lock) {
  boost::json::value answer = SESSION().request_json(local_api_request(lock, "/entitlements/v1/token"));
  boost::json::object tokens;
  tokens["access_token"] = common::require_string(answer, "accessToken");
  tokens["entitlement_token"] = common::require_string(answer, "token");
  tokens["puuid"] = common::require_string(answer, "subject");
  return tokens;
}

std::string get_riot_id(const boost::json::object& lock) {
  boost::json::value answer;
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

header_list build_headers(std::string_view /*region*/, const boost::json::object& tokens,
                          std::string_view client_version) {
  return {
      {"Authorization", "Bearer " + common::string_of(tokens.at("access_token"))},
      {"X-Riot-Entitlements-JWT", common::string_of(tokens.at("entitlement_token"))},
      {"X-Riot-ClientPlatform", client_platform_b64()},
      {"X-Riot-ClientVersion", std::string(client_version)},
  };
}

}  // namespace export_inventory
