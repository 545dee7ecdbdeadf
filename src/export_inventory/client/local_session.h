#pragma once
// The local client session: the Riot Client's lockfile, the tokens and Riot ID from its local
// API, the client version from the catalogue, and the header set of every player-data call.
// The password and the tokens never reach an output, a log or a file.

#include <boost/json/object.hpp>
#include <string>
#include <string_view>

#include "export_inventory/client/http_session.h"

namespace export_inventory {

// {port, password, protocol}, texts as in the lockfile.
// Throws common::UserError("Lockfile nicht gefunden. ...") when there is no lockfile and
// std::runtime_error when it does not hold exactly five ":"-separated fields.
boost::json::object read_lockfile();

// {access_token, entitlement_token, puuid} from GET /entitlements/v1/token on the local API.
// Throws common::RequestError on a request failure and std::runtime_error on a missing member.
boost::json::object get_local_tokens(const boost::json::object& lock);

// "name#tag" from GET /chat/v1/session, or "" on any failure or when either part is empty.
std::string get_riot_id(const boost::json::object& lock);

// data.riotClientVersion of the catalogue's /v1/version (cache key "client_version", 6 hours).
// Throws when no answer can be had or the member is missing.
std::string get_client_version();

// The 168-character Base64 of the fixed client platform descriptor.
std::string client_platform_b64();

// Authorization, X-Riot-Entitlements-JWT, X-Riot-ClientPlatform, X-Riot-ClientVersion, in this
// order. The region is accepted and not used.
header_list build_headers(std::string_view region, const boost::json::object& tokens,
                          std::string_view client_version);

}  // namespace export_inventory
