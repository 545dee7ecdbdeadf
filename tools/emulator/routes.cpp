#include "emulator/routes.h"

#include <boost/json/object.hpp>
#include <stdexcept>

#include "common/encoding.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "common/text.h"
#include "emulator/paging.h"
#include "emulator/png.h"
#include "emulator/world.h"

namespace emulator {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view DOWNLOAD_PAGE =
    "<!DOCTYPE html>\n<html lang=\"de\"><head><meta "
    "charset=\"utf-8\"><title>Download</title></head>\n"
    "<body><h1>Valorant Zelvo</h1><p>Die neueste Version gibt es hier "
    "(Emulator).</p></body></html>\n";

std::string to_json_utf8(const boost::json::value& v) { return common::to_json(v, {-1, false}); }

net::http_response not_found(std::string_view path) {
  return error_response(404, "RESOURCE_NOT_FOUND", "no resource at " + std::string(path));
}

net::http_response method_not_allowed(std::string_view method) {
  return error_response(405, "METHOD_NOT_ALLOWED", std::string(method) + " is not allowed here");
}

// The error_code overload makes a missing or unreadable path count as no file instead of throwing.
bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// A world JSON file as an answer, {{BASE}} replaced. The file is served as written, so a
// hand-made world can also hold answers that are not JSON.
net::http_response json_file(const fs::path& file, const route_context& ctx) {
  return net::http_response::json(200, replace_base(common::read_file(file), ctx.base));
}

// The route prefix "/name/" removed, or nullopt when the path lies elsewhere.
std::optional<std::string_view> below(std::string_view path, std::string_view prefix) {
  // With the prefix "/pd", "/pd/eu/x" gives "eu/x", while "/pdx" and the bare "/pd/" (4
  // characters, not more than 3 + 1) give nullopt. The remainder is therefore never empty. It is a
  // view into the path and must not outlive it.
  if (path.size() <= prefix.size() + 1 || path.substr(0, prefix.size()) != prefix ||
      path[prefix.size()] != '/') {
    return std::nullopt;
  }
  return path.substr(prefix.size() + 1);
}

// The header set of the player-data and shared-content services, judged as the real services
// do: missing parts are a bad request, wrong tokens unauthorised.
std::optional<net::http_response> check_service_headers(const route_context& ctx,
                                                        const net::http_request& req) {
  const std::string* auth = req.header("Authorization");
  if (!auth || auth->empty()) {
    return error_response(400, "BAD_CLAIMS", "Failure validating/decoding RSO Access Token");
  }
  if (*auth != "Bearer " + ctx.player.access_token) {
    return error_response(401, "BAD_CLAIMS", "Failure validating/decoding RSO Access Token");
  }
  const std::string* ent = req.header("X-Riot-Entitlements-JWT");
  if (!ent || ent->empty()) {
    return error_response(400, "MISSING_ENTITLEMENT",
                          "Entitlements token is not present in the request");
  }
  if (*ent != ctx.player.entitlement_token) {
    return error_response(401, "INVALID_ENTITLEMENT", "Failure validating the entitlements token");
  }
  const std::string* platform = req.header("X-Riot-ClientPlatform");
  std::optional<std::string> decoded = platform ? common::base64_decode(*platform) : std::nullopt;
  std::optional<boost::json::value> platform_doc =
      decoded ? common::try_parse_json(*decoded) : std::nullopt;
  if (!platform_doc || !platform_doc->is_object()) {
    return error_response(400, "BAD_PARAMETER", "X-Riot-ClientPlatform is missing or malformed");
  }
  const std::string* version = req.header("X-Riot-ClientVersion");
  if (!version || common::trim(*version).empty()) {
    return error_response(400, "BAD_PARAMETER", "X-Riot-ClientVersion is missing");
  }
  // The services know the running patch only: a client that sends another version (the
  // catalogue's lags behind a new patch) is refused.
  if (!ctx.player.client_version.empty() && *version != ctx.player.client_version) {
    return error_response(404, "UNKNOWN_CONTENT_VERSION",
                          "content version " + *version + " is not known");
  }
  return std::nullopt;
}

// The headers are judged before path and method, so a request with a wrong token gets 401 even for
// a resource that does not exist. The first segment is the shard; the others select the route and
// the file.
net::http_response answer_player_data(const route_context& ctx, const net::http_request& req,
                                      std::string_view rest) {
  if (auto bad = check_service_headers(ctx, req)) return *bad;
  auto segs = safe_segments(rest);
  // At least one segment must follow the shard: inner would otherwise be empty, and its last
  // element is what names the file.
  if (!segs || segs->size() < 2) return not_found(req.path());
  std::string shard = segs->front();
  std::vector<std::string> inner(segs->begin() + 1, segs->end());

  // The store front is read with a POST and an empty JSON object; everything else with a GET.
  bool post_route =
      inner.size() >= 3 && inner[0] == "store" && inner[1] == "v3" && inner[2] == "storefront";
  if (req.method != (post_route ? "POST" : "GET")) return method_not_allowed(req.method);
  if (post_route) {
    auto body = common::try_parse_json(req.body);
    if (!body || !body->is_object()) {
      return error_response(400, "BAD_PARAMETER", "the request body must be a JSON object");
    }
  }

  // For example, "eu/store/v3/storefront/abc" becomes pd/eu/store/v3/storefront/abc.json in the
  // world. The suffix is appended rather than set as an extension, so a dot within the last
  // segment survives.
  std::vector<std::string> file_segs{"pd", shard};
  file_segs.insert(file_segs.end(), inner.begin(), inner.end());
  file_segs.back() += ".json";
  fs::path file = join_below(ctx.world, file_segs);
  if (!is_file(file)) return not_found(req.path());

  if (auto kind = paged_list_of(inner)) {
    auto doc = ctx.paged_cache->get(file, ctx.base);
    // A file that does not parse to an object cannot be sliced; it is served whole, as written,
    // and the query has no effect.
    if (!doc || !doc->is_object()) return json_file(file, ctx);
    // page() throws invalid_argument for a malformed index or size. That is the client's mistake,
    // so it becomes a 400 carrying the exception's text.
    try {
      return net::http_response::json(200,
                                      to_json_utf8(page(doc->as_object(), *kind, req.query())));
    } catch (const std::invalid_argument& e) {
      return error_response(400, "BAD_PARAMETER", e.what());
    }
  }
  return json_file(file, ctx);
}

// Needs the same headers as the player data but accepts only GET. "eu/content" is read from
// shared/eu/content.json; a lone segment is a 404.
net::http_response answer_shared(const route_context& ctx, const net::http_request& req,
                                 std::string_view rest) {
  if (auto bad = check_service_headers(ctx, req)) return *bad;
  if (req.method != "GET") return method_not_allowed(req.method);
  auto segs = safe_segments(rest);
  if (!segs || segs->size() < 2) return not_found(req.path());
  std::vector<std::string> file_segs{"shared"};
  file_segs.insert(file_segs.end(), segs->begin(), segs->end());
  file_segs.back() += ".json";
  fs::path file = join_below(ctx.world, file_segs);
  if (!is_file(file)) return not_found(req.path());
  return json_file(file, ctx);
}

net::http_response answer_catalogue(const route_context& ctx, const net::http_request& req,
                                    std::string_view rest) {
  if (req.method != "GET") return method_not_allowed(req.method);
  auto segs = safe_segments(rest);
  if (!segs) return not_found(req.path());
  std::vector<std::string> file_segs{"catalogue"};
  file_segs.insert(file_segs.end(), segs->begin(), segs->end());

  // language=<lang> picks the file with that suffix when the world has one; the plain file is the
  // English default. Other query members (isPlayableCharacter) are ignored.
  auto lang = net::query_param(req.query(), "language");
  // The language becomes part of a file name, so it has to pass as exactly one safe segment. With
  // language=de-DE, "v1/agents" is looked up as catalogue/v1/agents@de-DE.json first and then as
  // catalogue/v1/agents.json. An unusable or unknown language thus falls back to the plain file
  // instead of failing.
  auto lang_segs = lang.found ? safe_segments(lang.value) : std::nullopt;
  if (lang_segs && lang_segs->size() == 1) {
    // Changed on a copy, because the fallback below still needs the name without the language.
    auto localised = file_segs;
    localised.back() += "@" + lang.value + ".json";
    fs::path file = join_below(ctx.world, localised);
    if (is_file(file)) return json_file(file, ctx);
  }
  file_segs.back() += ".json";
  fs::path file = join_below(ctx.world, file_segs);
  if (!is_file(file)) return not_found(req.path());
  return json_file(file, ctx);
}

net::http_response answer_image(const route_context& ctx, const net::http_request& req,
                                std::string_view rest) {
  if (req.method != "GET") return method_not_allowed(req.method);
  auto segs = safe_segments(rest);
  if (!segs) return not_found(req.path());
  std::vector<std::string> file_segs{"images"};
  file_segs.insert(file_segs.end(), segs->begin(), segs->end());
  fs::path file = join_below(ctx.world, file_segs);
  if (is_file(file))
    return net::http_response::text(200, common::read_file(file), net::content_type_for(file));
  // Only names ending in .png, in any letter case, get a generated image; other missing images are
  // a 404. The key is the path below /images/, so one link shows the same placeholder on each
  // request.
  if (common::ends_with(common::to_lower_ascii(segs->back()), ".png")) {
    return net::http_response::text(200, placeholder_png(rest), "image/png");
  }
  return not_found(req.path());
}

net::http_response answer_update(const route_context& ctx, const net::http_request& req,
                                 std::string_view rest) {
  if (req.method != "GET") return method_not_allowed(req.method);
  auto segs = safe_segments(rest);
  if (!segs) return not_found(req.path());
  std::vector<std::string> file_segs{"update"};
  file_segs.insert(file_segs.end(), segs->begin(), segs->end());
  fs::path file = join_below(ctx.world, file_segs);
  if (!is_file(file)) return not_found(req.path());
  // JSON may contain {{BASE}} and has it replaced; other files go out byte for byte, since a
  // replacement could damage binary content.
  if (file.extension() == ".json") return json_file(file, ctx);
  return net::http_response::text(200, common::read_file(file), net::content_type_for(file));
}

// Skips the six characters of "Basic ", decodes the rest and compares the whole pair: with the
// password "abc" it must read "riot:abc". A missing header, another scheme or bad base64 counts as
// a failed login.
bool basic_auth_ok(const route_context& ctx, const net::http_request& req) {
  const std::string* auth = req.header("Authorization");
  if (!auth || !common::starts_with(*auth, "Basic ")) return false;
  auto decoded = common::base64_decode(common::trim(std::string_view(*auth).substr(6)));
  return decoded && *decoded == "riot:" + ctx.password;
}

boost::json::object token_answer(const world_player& p) {
  boost::json::object o;
  o["accessToken"] = p.access_token;
  o["entitlements"] = boost::json::array();
  o["issuer"] = "https://entitlements.auth.riotgames.com";
  o["subject"] = p.puuid;
  o["token"] = p.entitlement_token;
  return o;
}

// The region gets a "1" appended in both places: for "eu" the region is "eu1" and the pid ends in
// "@eu1.pvp.net".
boost::json::object chat_session_answer(const world_player& p) {
  boost::json::object o;
  o["federated"] = true;
  o["game_name"] = p.game_name;
  o["game_tag"] = p.game_tag;
  o["loaded"] = true;
  o["name"] = p.game_name;
  o["pid"] = p.puuid + "@" + p.region + "1.pvp.net";
  o["puuid"] = p.puuid;
  o["region"] = p.region + "1";
  o["resource"] = "RC-Zelvo";
  o["state"] = "connected";
  return o;
}

// The running clients of the local API: the Riot Client itself and the game, whose launch
// arguments name the region it was started for and whose version is the running patch.
boost::json::object external_sessions_answer(const world_player& p) {
  boost::json::object riot_client;
  riot_client["exitCode"] = 0;
  riot_client["exitReason"] = nullptr;
  riot_client["isInternal"] = true;
  riot_client["launchConfiguration"] =
      boost::json::object{{"arguments", boost::json::array()},
                          {"executable", "C:/Riot Games/Riot Client/RiotClientServices.exe"},
                          {"locale", nullptr},
                          {"voiceLocale", nullptr},
                          {"workingDirectory", "C:/Riot Games/Riot Client"}};
  riot_client["patchlineFullName"] = "riot_client";
  riot_client["patchlineId"] = "";
  riot_client["phase"] = "None";
  riot_client["productId"] = "riot_client";
  riot_client["version"] = "108.0.0.2617.4923";

  boost::json::array arguments{
      "-ares-deployment=" + p.region, "-config-endpoint=https://shared." + p.region + ".a.pvp.net",
      "-riotclient-auth-token=<hidden>", "-subject=" + p.puuid, "-user=" + p.puuid};
  boost::json::object game;
  game["exitCode"] = 0;
  game["exitReason"] = nullptr;
  game["isInternal"] = false;
  game["launchConfiguration"] =
      boost::json::object{{"arguments", std::move(arguments)},
                          {"executable", "C:/Riot Games/VALORANT/live/VALORANT.exe"},
                          {"locale", "de_DE"},
                          {"voiceLocale", nullptr},
                          {"workingDirectory", "C:/Riot Games/VALORANT/live"}};
  game["patchlineFullName"] = "VALORANT";
  game["patchlineId"] = "live";
  game["phase"] = "Idle";
  game["productId"] = "valorant";
  game["version"] = p.client_version;

  boost::json::object o;
  o["host_app"] = std::move(riot_client);
  o["4f0c9a2e-6d1b-4b7e-9a53-0e2f8c1d7b64"] = std::move(game);
  return o;
}

}  // namespace

net::http_response error_response(int status, std::string_view code, std::string_view message) {
  boost::json::object o;
  o["httpStatus"] = status;
  o["errorCode"] = code;
  o["message"] = message;
  return net::http_response::json(status, to_json_utf8(o));
}

// The order of these tests does not matter, because below() demands a slash right after the prefix
// and so at most one of them matches. "/download" is compared exactly, so "/download/" is a 404.
net::http_response answer_services(const route_context& ctx, const net::http_request& req) {
  std::string_view path = req.path();
  if (auto rest = below(path, "/pd")) return answer_player_data(ctx, req, *rest);
  if (auto rest = below(path, "/shared")) return answer_shared(ctx, req, *rest);
  if (auto rest = below(path, "/catalogue")) return answer_catalogue(ctx, req, *rest);
  if (auto rest = below(path, "/images")) return answer_image(ctx, req, *rest);
  if (auto rest = below(path, "/update")) return answer_update(ctx, req, *rest);
  if (path == "/download") {
    if (req.method != "GET") return method_not_allowed(req.method);
    return net::http_response::text(200, std::string(DOWNLOAD_PAGE), "text/html; charset=utf-8");
  }
  return not_found(path);
}

net::http_response answer_local_api(const route_context& ctx, const net::http_request& req) {
  if (!basic_auth_ok(ctx, req)) {
    auto r = error_response(401, "RPC_ERROR", "Unauthorized");
    r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"Riot Client\"");
    return r;
  }
  if (req.method != "GET") return method_not_allowed(req.method);
  auto segs = safe_segments(req.path().size() > 1 ? req.path().substr(1) : std::string_view{});
  if (!segs || segs->empty()) return not_found(req.path());

  // A hand-written answer in the world wins over the one built from world.json.
  std::vector<std::string> file_segs{"local"};
  file_segs.insert(file_segs.end(), segs->begin(), segs->end());
  file_segs.back() += ".json";
  fs::path file = join_below(ctx.world, file_segs);
  if (is_file(file)) return json_file(file, ctx);

  std::string_view path = req.path();
  if (path == "/entitlements/v1/token")
    return net::http_response::json(200, to_json_utf8(token_answer(ctx.player)));
  if (path == "/chat/v1/session")
    return net::http_response::json(200, to_json_utf8(chat_session_answer(ctx.player)));
  if (path == "/product-session/v1/external-sessions")
    return net::http_response::json(200, to_json_utf8(external_sessions_answer(ctx.player)));
  return not_found(path);
}

}  // namespace emulator
