// Every call the snapshot, the coach and the update check make, against every kind of fault:
// retries spent on 500, 404, a time-out, a dropped connection, a body that is not JSON and JSON of
// the wrong shape. Each call either ends its operation with the error record, or gives its
// neutral value while everything else stays exactly as in a clean run.
//
// One world and one emulator serve the whole matrix. The data folder (catalogue cache, images,
// history, coach database) is filled once by clean runs, saved, and put back before each case;
// a case then removes only the cache files of the list it breaks, so exactly the faulted call
// goes to the network. Time-outs use the client's time-out setting (settings::timeout_ms)
// instead of waiting out real time-outs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "client/response_cache.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "common/text.h"
#include "emulator/emulator.h"
#include "emulator/generator/generate.h"
#include "export_inventory/snapshot/image_embedding.h"
#include "support/emulator_fixture.h"
#include "valorant_zelvo_app/operations.h"
#include "zelvo_coach/match_store.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// ---------------------------------------------------------------------------------------------
// The faults (columns).

struct fault_column {
  const char* name;
  const char* switch_text;  // the emulator switch after METHOD and PATH
  // The client asks exactly four times per read, each seen by the emulator. (A timed-out attempt
  // may end before the emulator has even read the request, so time-outs are not counted.)
  bool counted_four_times;
  bool time_out;  // the case runs with the short test time-out
};

// Test names and failure messages show the column by its name rather than as raw bytes.
void PrintTo(const fault_column& column, std::ostream* os) { *os << column.name; }

// The client's time-out during the time-out cases (settings::timeout_ms), far below the fault's
// delay and far above what any other answer of the small world takes, sanitizers included.
constexpr long TEST_TIMEOUT_MS = 200;

const fault_column COLUMNS[] = {
    {"retries_spent_on_500", "status=500", true, false},
    {"not_found_404", "status=404", false, false},
    {"time_out", "delay=2000", false, true},
    {"dropped_connection", "drop", false, false},
    {"body_not_json", "not-json", false, false},
    {"json_of_the_wrong_shape", "wrong-shape", false, false},
};

bool is_wrong_shape(const fault_column& c) {
  return std::string_view(c.switch_text) == "wrong-shape";
}

// ---------------------------------------------------------------------------------------------
// The outcomes.

enum class operation { snapshot, coach, update_check };

struct run_output {
  json::object record;
  std::string printed;  // standard output during the run
};

// A check on a run whose call only enriches: empty when it holds, else what is wrong.
using check = std::function<std::string(const run_output& run, const run_output& clean)>;

struct outcome {
  bool fatal = false;
  // The whole record, when the outcome is one fixed record.
  std::optional<std::string> record{};
  // Members ("shop", "profile/wallet") that may differ from the clean run; all others must not.
  std::vector<std::string> may_change{};
  std::vector<check> checks{};
};

outcome fatal() { return {true, {}, {}, {}}; }
outcome neutral(std::vector<std::string> may_change, std::vector<check> checks = {}) {
  return {false, {}, std::move(may_change), std::move(checks)};
}
outcome exactly(std::string record) { return {false, std::move(record), {}, {}}; }

const json::value* at_path(const json::object& record, std::string_view path) {
  const json::value* v = nullptr;
  const json::object* o = &record;
  for (const auto& part : common::split(path, '/')) {
    if (o == nullptr) return nullptr;
    v = o->if_contains(part);
    if (v == nullptr) return nullptr;
    o = v->if_object();
  }
  return v;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

std::string show(const json::value* v) { return v ? common::to_json_compact(*v) : "(missing)"; }

// The member at `path` is one of the JSON texts given.
check is(std::string path, std::vector<std::string> allowed) {
  return [path, allowed](const run_output& run, const run_output&) -> std::string {
    const json::value* v = at_path(run.record, path);
    for (const auto& a : allowed) {
      if (v && *v == common::parse_json(a)) return {};
    }
    return path + " is " + show(v);
  };
}

// The member at `path` is missing.
check lacks(std::string path) {
  return [path](const run_output& run, const run_output&) -> std::string {
    return at_path(run.record, path) ? path + " is there: " + show(at_path(run.record, path))
                                     : std::string();
  };
}

// The member differs from the clean run (the fault had a visible effect).
check differs(std::string path) {
  return [path](const run_output& run, const run_output& clean) -> std::string {
    const json::value* a = at_path(run.record, path);
    const json::value* b = at_path(clean.record, path);
    return a && b && *a == *b ? path + " is as in a clean run" : std::string();
  };
}

// Standard output holds `text`.
check printed(std::string text) {
  return [text](const run_output& run, const run_output&) -> std::string {
    return run.printed.find(text) == std::string::npos ? "no line \"" + text + "\" printed"
                                                       : std::string();
  };
}

// Every value at `array_path/*/key` is null.
check each_null(std::string array_path, std::string key) {
  return [array_path, key](const run_output& run, const run_output&) -> std::string {
    const json::value* list = at_path(run.record, array_path);
    if (!list || !list->is_array() || list->as_array().empty()) return array_path + " is empty";
    for (const auto& item : list->as_array()) {
      const json::value* v = item.is_object() ? item.as_object().if_contains(key) : nullptr;
      if (!v || !v->is_null()) return array_path + "/*/" + key + " is " + show(v);
    }
    return {};
  };
}

std::size_t count_key(const json::value& v, std::string_view key) {
  std::size_t n = 0;
  if (const auto* o = v.if_object()) {
    for (const auto& [k, member] : *o) n += (k == key) + count_key(member, key);
  } else if (const auto* a = v.if_array()) {
    for (const auto& e : *a) n += count_key(e, key);
  }
  return n;
}

std::size_t count_text_prefix(const json::value& v, std::string_view prefix) {
  std::size_t n = 0;
  if (const auto* o = v.if_object()) {
    for (const auto& [k, member] : *o) n += count_text_prefix(member, prefix);
  } else if (const auto* a = v.if_array()) {
    for (const auto& e : *a) n += count_text_prefix(e, prefix);
  } else if (const auto* s = v.if_string()) {
    n += common::starts_with(*s, prefix);
  }
  return n;
}

// Fewer English names than in the clean run.
check fewer_english_names() {
  return [](const run_output& run, const run_output& clean) -> std::string {
    const auto now = count_key(run.record, "name_en");
    const auto before = count_key(clean.record, "name_en");
    return now < before ? std::string()
                        : "name_en " + std::to_string(now) +
                              " times (clean run: " + std::to_string(before) + ")";
  };
}

// No image was embedded: every link the clean run embedded is a link again.
check no_image_embedded() {
  return [](const run_output& run, const run_output& clean) -> std::string {
    const auto uris = count_text_prefix(run.record, "data:");
    const auto clean_uris = count_text_prefix(clean.record, "data:");
    const auto links = count_text_prefix(run.record, "http://127.0.0.1:");
    if (clean_uris == 0) return "the clean run embedded no image";
    if (uris != 0 || links < clean_uris) {
      return std::to_string(uris) + " data URIs and " + std::to_string(links) +
             " links (clean run: " + std::to_string(clean_uris) + " data URIs)";
    }
    return {};
  };
}

// The wallet is empty, or (for an answer without balances) the same currencies all at zero.
check empty_or_zero_wallet(bool zero_allowed) {
  return [zero_allowed](const run_output& run, const run_output& clean) -> std::string {
    const json::value* w = at_path(run.record, "profile/wallet");
    const json::value* c = at_path(clean.record, "profile/wallet");
    if (w && w->is_object() && w->as_object().empty()) return {};
    if (zero_allowed && w && c && w->is_object() && c->is_object() &&
        w->as_object().size() == c->as_object().size()) {
      bool zero = true;
      for (const auto& [k, v] : w->as_object()) {
        zero = zero && c->as_object().contains(k) && common::to_int(v) == 0;
      }
      if (zero) return {};
    }
    return "profile/wallet is " + show(w);
  };
}

// The shop is the failure record of the store front: only an `error` text, "HTTP 404 - " and the
// answer for a 404.
check shop_failure(bool http_404) {
  return [http_404](const run_output& run, const run_output&) -> std::string {
    const json::value* shop = at_path(run.record, "shop");
    const json::value* error = at_path(run.record, "shop/error");
    if (!error || !error->is_string() || error->as_string().empty()) return "shop is " + show(shop);
    if (http_404 && !common::starts_with(error->as_string(), "HTTP 404 - ")) {
      return "shop/error is " + show(error);
    }
    return {};
  };
}

// ---------------------------------------------------------------------------------------------
// The calls (rows).

struct call_row {
  std::string name;
  operation op;
  std::string method;
  std::string path;  // glob on the request path; {puuid} is filled in
  std::function<outcome(const fault_column&)> expect;
  std::vector<std::string> evict{};  // cache keys removed before the case
  bool fresh_images = false;         // the image cache emptied before the case
  bool fresh_coach_store = false;    // the coach database removed before the case
  // A second switch set with the row's (for a call made only when another one failed).
  std::optional<std::string> extra_fault{};
};

using expectation = std::function<outcome(const fault_column&)>;

expectation always(outcome o) {
  return [o](const fault_column&) { return o; };
}
expectation unless_wrong_shape(outcome failed, outcome shaped) {
  return [failed, shaped](const fault_column& c) { return is_wrong_shape(c) ? shaped : failed; };
}

// A call of the snapshot, of the coach: "METHOD PATH", the outcome, the cache keys it reads.
call_row snapshot_call(std::string name, std::string route, expectation e,
                       std::vector<std::string> evict = {}) {
  const auto blank = route.find(' ');
  return {std::move(name),         operation::snapshot, route.substr(0, blank),
          route.substr(blank + 1), std::move(e),        std::move(evict)};
}
call_row coach_call(std::string name, std::string route, expectation e,
                    std::vector<std::string> evict = {}) {
  call_row row = snapshot_call(std::move(name), std::move(route), std::move(e), std::move(evict));
  row.op = operation::coach;
  return row;
}

constexpr const char* AGENT_TYPE = "01bb38e1-da47-4e6a-9b3d-945fe4655707";

call_row with_extra_fault(call_row row, std::string fault) {
  row.extra_fault = std::move(fault);
  return row;
}

// A 404 of the first player-data read: the account is not in the region asked. The small world's
// client runs in "eu", the region asked, so the message cannot point to another one.
const std::string WRONG_REGION =
    "Für dieses Konto gibt es in der Region „eu“ keine Daten. Wähle die Region, in der du spielst.";

std::vector<call_row> matrix_rows() {
  // What a lost tier list or rank read leaves: no rank names, so no leaderboard search.
  const auto unbewertet =
      neutral({"profile/rank", "profile/rank_history", "profile/leaderboard", "previous_check"},
              {is("profile/rank/current", {R"("Unbewertet")"}),
               is("profile/leaderboard", {R"({"eligible": false})"})});
  // The coach's record when no match is stored.
  const std::string empty_overview =
      R"({"ok": true, "match_count": 0, "empty": true, "player": {"riot_id": "Zelvo#EUW"},
          "new": 0})";
  const outcome coach_wrong_region = [] {
    json::object record{{"ok", false}, {"error", WRONG_REGION}};
    return exactly(common::to_json(record));
  }();
  // The small world's Omen contract, which the player activated.
  const std::string OMEN_CONTRACT = R"({"name": "Omen – Vertrag", "tier": 3, "xp_into_tier": 450,
      "xp_needed_next_tier": 5500, "total_tiers": 10})";
  const std::vector<std::string> overview_figures = {"precision",  "best_time", "player",  "form",
                                                     "last_match", "sections",  "session", "guide"};

  std::vector<call_row> rows = {
      // The local client API.
      snapshot_call("local: entitlements token", "GET /entitlements/v1/token", always(fatal())),
      snapshot_call("local: chat session (Riot ID)", "GET /chat/v1/session",
                    always(neutral({"riot_id"}, {is("riot_id", {R"("")"})}))),
      // The catalogue lists of the snapshot.
      // The running game tells its version; the catalogue's stands in when it tells none (the
      // small world's two are the same, so nothing changes).
      snapshot_call("local: external sessions", "GET /product-session/v1/external-sessions",
                    always(neutral({}))),
      with_extra_fault(snapshot_call("catalogue: version", "GET /catalogue/v1/version",
                                     always(fatal()), {"client_version"}),
                       "GET /product-session/v1/external-sessions status=404"),
      snapshot_call("catalogue: content tiers", "GET /catalogue/v1/contenttiers", always(fatal()),
                    {"content_tiers"}),
      snapshot_call("catalogue: skins (de)", "GET /catalogue/v1/weapons/skins", always(fatal()),
                    {"skin_data_de-DE"}),
      snapshot_call(
          "catalogue: weapons (de)", "GET /catalogue/v1/weapons",
          always(neutral({"inventory", "shop", "profile/current_loadout", "profile/match_stats"},
                         {each_null("inventory/skin_levels", "weapon")})),
          {"weapons_de-DE"}),
      // Without the melee set the melee skins are priced as guns.
      snapshot_call(
          "catalogue: weapons (en, melee)", "GET /catalogue/v1/weapons",
          always(neutral({"inventory", "total_value_vp", "shop", "profile/current_loadout"},
                         {differs("total_value_vp")})),
          {"weapons_en"}),
      snapshot_call("catalogue: skin levels (de)", "GET /catalogue/v1/weapons/skinlevels",
                    always(fatal()), {"skin_levels_de-DE"}),
      // The valuation skips a category it cannot look up, but an answer without `data` ends it.
      snapshot_call(
          "catalogue: buddy levels (de)", "GET /catalogue/v1/buddies/levels",
          unless_wrong_shape(
              neutral(
                  {"inventory", "total_value_vp"},
                  {is("inventory/buddies", {"[]"}),
                   printed("  Warnung: Kategorie 'buddies' konnte nicht abgeglichen werden (")}),
              fatal()),
          {"buddies_de-DE"}),
      // Sprays, cards and titles are needed again for the loadout, which cannot do without them.
      snapshot_call("catalogue: sprays (de)", "GET /catalogue/v1/sprays", always(fatal()),
                    {"sprays_de-DE"}),
      snapshot_call("catalogue: player cards (de)", "GET /catalogue/v1/playercards",
                    always(fatal()), {"player_cards_de-DE"}),
      snapshot_call("catalogue: player titles (de)", "GET /catalogue/v1/playertitles",
                    always(fatal()), {"titles_de-DE"}),
      snapshot_call("catalogue: gear (de)", "GET /catalogue/v1/gear",
                    always(neutral({"profile/current_loadout"})), {"gear_de-DE"}),
      snapshot_call("catalogue: agents (de)", "GET /catalogue/v1/agents",
                    always(neutral({"profile/match_stats"},
                                   {is("profile/match_stats/agent_counts", {"{}"})})),
                    {"agents_de-DE"}),
      snapshot_call(
          "catalogue: agents (en)", "GET /catalogue/v1/agents",
          always(neutral({"profile/agent_progress"}, {is("profile/agent_progress", {"{}"})})),
          {"agents_en"}),
      snapshot_call("catalogue: maps (de)", "GET /catalogue/v1/maps",
                    always(neutral({"profile/match_stats"},
                                   {is("profile/match_stats/heatmap_map_images", {"{}"})})),
                    {"maps_de-DE"}),
      snapshot_call("catalogue: competitive tiers", "GET /catalogue/v1/competitivetiers",
                    always(unbewertet), {"competitive_tiers"}),
      // Without the act list every act is named by the newest set: the first episode's Immortal 2
      // (tier 22 then) becomes Ascendant 2, below the current Immortal 1.
      snapshot_call("catalogue: competitive seasons", "GET /catalogue/v1/seasons/competitive",
                    always(neutral({"profile/rank"}, {is("profile/rank/peak", {R"("IMMORTAL 1")"}),
                                                      differs("profile/rank/peak_icon")})),
                    {"competitive_seasons"}),
      // Without the contract list the activated agent contract stands in, without name or
      // schedule.
      snapshot_call("catalogue: contracts (de)", "GET /catalogue/v1/contracts",
                    always(neutral({"battlepass"}, {is("battlepass", {R"({"name": null, "tier": 3,
                                       "xp_into_tier": 450, "xp_needed_next_tier": null,
                                       "total_tiers": null})"})})),
                    {"contracts_de-DE"}),
  };
  // The six English lists: each only costs the English names it would have given. No item of the
  // small world's snapshot is a chroma, so that list's loss changes nothing.
  for (const auto& [path, key] : std::vector<std::pair<std::string, std::string>>{
           {"/catalogue/v1/weapons/skinlevels", "ennm_weapons_skinlevels"},
           {"/catalogue/v1/weapons/skinchromas", "ennm_weapons_skinchromas"},
           {"/catalogue/v1/buddies/levels", "ennm_buddies_levels"},
           {"/catalogue/v1/sprays", "ennm_sprays"},
           {"/catalogue/v1/playercards", "ennm_playercards"},
           {"/catalogue/v1/playertitles", "ennm_playertitles"}}) {
    const outcome fewer_names =
        key == "ennm_weapons_skinchromas"
            ? neutral({})
            : neutral({"inventory", "shop", "profile/current_loadout",
                       "profile/collection_progress", "profile/agent_progress"},
                      {fewer_english_names()});
    rows.push_back(snapshot_call("catalogue: " + key, "GET " + path, always(fewer_names), {key}));
  }

  const std::string pd = "/pd/*";
  const expectation loadout_lost = unless_wrong_shape(
      neutral({"profile/current_loadout"}, {is("profile/current_loadout", {"{}"})}),
      // An answer of another shape lacks every member read: nothing equipped.
      neutral({"profile/current_loadout"},
              {is("profile/current_loadout", {R"({"guns": [], "sprays": [], "card_name":
                          null, "card_icon": null, "title_name": null})"})}));
  const std::vector<call_row> services = {
      // Player data and shared content.
      snapshot_call("pd: owned items", "GET " + pd + "/store/v1/entitlements/*",
                    [](const fault_column& c) {
                      if (std::string_view(c.switch_text) != "status=404") return fatal();
                      json::object record{{"error", WRONG_REGION}};
                      return exactly(common::to_json(record));
                    }),
      snapshot_call(
          "pd: owned agents", "GET " + pd + "/store/v1/entitlements/{puuid}/" + AGENT_TYPE,
          always(neutral({"profile/agent_progress"}, {differs("profile/agent_progress")}))),
      // An answer without balances is the all-zero wallet.
      snapshot_call("pd: wallet", "GET " + pd + "/store/v1/wallet/{puuid}",
                    unless_wrong_shape(neutral({"profile/wallet"}, {empty_or_zero_wallet(false)}),
                                       neutral({"profile/wallet"}, {empty_or_zero_wallet(true)}))),
      snapshot_call("pd: store front", "POST " + pd + "/store/v3/storefront/{puuid}",
                    [](const fault_column& c) {
                      // An answer of another shape lacks every member read: no offers, no Night
                      // Market.
                      if (is_wrong_shape(c)) {
                        return neutral({"shop"}, {is("shop", {R"({"items": [], "reset_seconds": 0,
                            "night_market": {"active": false, "items": [], "reset_seconds": 0}})"})});
                      }
                      return neutral({"shop"}, {shop_failure(std::string_view(c.switch_text) ==
                                                             "status=404")});
                    }),
      // A v2 that answers 404 is the newer loadout's turn: v3 gives the same loadout.
      snapshot_call(
          "pd: loadout", "GET " + pd + "/personalization/v2/players/{puuid}/playerloadout",
          [loadout_lost](const fault_column& c) {
            return std::string_view(c.switch_text) == "status=404" ? neutral({}) : loadout_lost(c);
          }),
      with_extra_fault(
          snapshot_call("pd: loadout v3",
                        "GET " + pd + "/personalization/v3/players/{puuid}/playerloadout",
                        loadout_lost),
          "GET /pd/*/personalization/v2/players/*/playerloadout status=404"),
      snapshot_call("pd: rank data", "GET " + pd + "/mmr/v1/players/{puuid}",
                    always(neutral({"profile/rank", "profile/account_age", "profile/leaderboard",
                                    "previous_check"},
                                   {is("profile/rank", {"{}"}), is("profile/account_age", {"{}"}),
                                    is("profile/leaderboard", {R"({"eligible": false})"})}))),
      snapshot_call(
          "pd: rank updates", "GET " + pd + "/mmr/v1/players/{puuid}/competitiveupdates",
          always(neutral({"profile/rank_history"}, {is("profile/rank_history", {"[]"})}))),
      snapshot_call(
          "pd: leaderboard", "GET " + pd + "/mmr/v1/leaderboards/*",
          always(neutral({"profile/leaderboard"},
                         {is("profile/leaderboard", {R"({"eligible": true, "found": false})"})}))),
      snapshot_call("pd: account XP", "GET " + pd + "/account-xp/v1/players/{puuid}",
                    always(neutral({"profile/account_level", "previous_check"},
                                   {is("profile/account_level", {"0"})}))),
      snapshot_call("pd: contracts", "GET " + pd + "/contracts/v1/contracts/{puuid}",
                    always(neutral({"battlepass"}, {is("battlepass", {"{}"})}))),

      // A failed history leaves out the map images; one without `History` lists no match.
      snapshot_call(
          "pd: match history", "GET " + pd + "/match-history/v1/history/{puuid}",
          unless_wrong_shape(
              neutral({"profile/match_stats"}, {lacks("profile/match_stats/heatmap_map_images")}),
              neutral({"profile/match_stats"},
                      {is("profile/match_stats/heatmap_map_images", {"{}"})}))),
      snapshot_call("pd: match details", "GET " + pd + "/match-details/v1/matches/*",
                    always(neutral({"profile/match_stats"}, {differs("profile/match_stats")}))),
      // Without `Seasons` there is no episode: no act is found, silently. Without the current
      // act the battle pass is not known either: the activated agent contract stands in.
      snapshot_call(
          "shared: content", "GET /shared/*/content-service/v3/content",
          unless_wrong_shape(
              neutral({"profile/account_age", "profile/leaderboard", "battlepass"},
                      {printed("  [Episode-Erkennung] Anfrage fehlgeschlagen (evtl. falscher Shard "
                               "'eu'): "),
                       is("battlepass", {OMEN_CONTRACT})}),
              neutral({"profile/account_age", "profile/leaderboard", "battlepass"},
                      {is("battlepass", {OMEN_CONTRACT})}))),
      // The image host: every link stays a link, and nothing but image data is kept.
      snapshot_call(
          "images", "GET /images/*",
          always(neutral({"inventory", "shop", "battlepass", "profile/rank", "profile/rank_history",
                          "profile/current_loadout", "profile/collection_progress",
                          "profile/agent_progress", "profile/match_stats", "profile/leaderboard"},
                         {no_image_embedded()}))),
      // The coach.
      coach_call("coach: entitlements token", "GET /entitlements/v1/token", always(fatal())),
      coach_call("coach: chat session (Riot ID)", "GET /chat/v1/session",
                 always(neutral({"player"}, {is("player/riot_id", {R"("")"})}))),
      coach_call("coach: external sessions", "GET /product-session/v1/external-sessions",
                 always(neutral({}))),
      with_extra_fault(coach_call("coach: version", "GET /catalogue/v1/version", always(fatal()),
                                  {"client_version"}),
                       "GET /product-session/v1/external-sessions status=404"),
      // Without the list the stored matches are evaluated as before; a 404 is the wrong region.
      coach_call("coach: match history (matches stored)",
                 "GET " + pd + "/match-history/v1/history/{puuid}",
                 [coach_wrong_region](const fault_column& c) {
                   return std::string_view(c.switch_text) == "status=404" ? coach_wrong_region
                                                                          : neutral({});
                 }),
      coach_call("coach: match history (empty store)",
                 "GET " + pd + "/match-history/v1/history/{puuid}",
                 [coach_wrong_region, empty_overview](const fault_column& c) {
                   return std::string_view(c.switch_text) == "status=404" ? coach_wrong_region
                                                                          : exactly(empty_overview);
                 }),
      coach_call("coach: match details (empty store)", "GET " + pd + "/match-details/v1/matches/*",
                 always(exactly(empty_overview))),
  };
  rows.insert(rows.end(), services.begin(), services.end());
  rows[rows.size() - 2].fresh_coach_store = true;
  rows[rows.size() - 1].fresh_coach_store = true;
  for (auto& row : rows) row.fresh_images = row.name == "images";
  // The coach's name tables: empty names, the overview still built.
  for (const auto& [path, key] : std::vector<std::pair<std::string, std::string>>{
           {"/catalogue/v1/weapons", "coach_weapons"},
           {"/catalogue/v1/competitivetiers", "coach_tiers"},
           {"/catalogue/v1/agents", "coach_agents"},
           {"/catalogue/v1/maps", "coach_maps"}}) {
    rows.push_back(coach_call("catalogue: " + key, "GET " + path,
                              always(neutral(overview_figures, {is("ok", {"true"})})), {key}));
  }
  // The update check.
  call_row update = snapshot_call("update manifest", "GET /update/manifest.json",
                                  always(exactly(R"({"update_available": false})")));
  update.op = operation::update_check;
  rows.push_back(update);
  return rows;
}

// ---------------------------------------------------------------------------------------------
// The shared world.

std::atomic<int> g_tried{0};
std::atomic<int> g_as_specified{0};

class matrix_summary : public ::testing::Environment {
 public:
  void TearDown() override {
    if (g_tried.load() == 0) return;
    std::printf("fault matrix: %d faults tried, %d outcomes as specified\n", g_tried.load(),
                g_as_specified.load());
    std::fflush(stdout);
  }
};
[[maybe_unused]] ::testing::Environment* const SUMMARY =
    ::testing::AddGlobalTestEnvironment(new matrix_summary);

struct shared_world {
  test_support::isolated_home home;
  fs::path world = home.root.path() / "world";
  fs::path saved = home.root.path() / "saved-data";
  test_support::scoped_settings settings{[](common::settings& s) { s.retry_backoff = 0.001; }};
  std::unique_ptr<emulator::emulator_server> server;
  std::optional<test_support::scoped_settings> pointed_here;
  std::string puuid;
  run_output clean_snapshot, clean_coach, clean_update;
  std::vector<std::string> unstable;  // members that differ between two clean runs

  shared_world() {
    emulator::generate_world(world, 7, emulator::world_size::small);
    server = std::make_unique<emulator::emulator_server>(
        emulator::emulator_options{.world = world, .localappdata = home.local_app_data});
    server->start();
    pointed_here.emplace(server->client_settings(common::current_settings()));
    puuid = server->player().puuid;
  }

  // The data folder as the clean runs left it.
  void restore_data() const {
    const fs::path data = common::data_dir();
    fs::remove_all(data);
    fs::copy(saved, data, fs::copy_options::recursive);
  }

  static run_output run(operation op) {
    ::testing::internal::CaptureStdout();
    run_output out;
    switch (op) {
      case operation::snapshot:
        out.record = valorant_zelvo_app::export_inventory_data(std::string("eu"));
        break;
      case operation::coach:
        out.record = valorant_zelvo_app::coach_get_overview(std::string("eu"));
        break;
      case operation::update_check:
        out.record = valorant_zelvo_app::check_for_update();
        break;
    }
    out.printed = ::testing::internal::GetCapturedStdout();
    return out;
  }

  // Fills the data folder with clean runs, saves it, and keeps a clean run of each operation.
  void warm_up() {
    run(operation::snapshot);
    run(operation::coach);
    fs::copy(common::data_dir(), saved, fs::copy_options::recursive);
    clean_snapshot = run(operation::snapshot);
    clean_coach = run(operation::coach);
    clean_update = run(operation::update_check);
    restore_data();
    const run_output again = run(operation::snapshot);
    for (const auto& [k, v] : clean_snapshot.record) {
      if (again.record.if_contains(k) == nullptr || again.record.at(k) != v) {
        unstable.emplace_back(k);
      }
    }
    restore_data();
  }
};

class FaultMatrix : public ::testing::TestWithParam<fault_column> {
 protected:
  static inline shared_world* w = nullptr;

  static void SetUpTestSuite() {
    w = new shared_world();
    w->warm_up();
  }
  static void TearDownTestSuite() {
    delete w;
    w = nullptr;
  }

  std::string fill(std::string path) const {
    auto at = path.find("{puuid}");
    if (at != std::string::npos) path.replace(at, 7, w->puuid);
    return path;
  }

  // How often the faulted route was asked.
  int hits(const call_row& row, const std::vector<emulator::logged_request>& log) const {
    const std::string glob = fill(row.path);
    int n = 0;
    for (const auto& r : log) {
      const std::string path = r.path.substr(0, r.path.find('?'));
      if (r.method == row.method && emulator::glob_match(glob, path)) ++n;
    }
    return n;
  }

  // The problems of one case; empty when its outcome is as specified.
  std::vector<std::string> judge(const call_row& row, const outcome& expected,
                                 const run_output& run) const {
    std::vector<std::string> problems;
    const run_output& clean = row.op == operation::snapshot ? w->clean_snapshot
                              : row.op == operation::coach  ? w->clean_coach
                                                            : w->clean_update;
    if (expected.fatal) {
      // The export answers {"error"}, the coach {"ok": false, "error"}; the coach names a failed
      // synchronisation as such.
      const std::string error = common::get_string(run.record, "error");
      const bool coach = row.op == operation::coach;
      const std::size_t size = coach ? 2 : 1;
      if (run.record.size() != size || (coach && run.record.at("ok") != false) ||
          !common::starts_with(error,
                               coach ? "Konnte Matches nicht laden: " : "Unerwarteter Fehler: ")) {
        problems.push_back("expected the error record, got " +
                           common::to_json_compact(run.record).substr(0, 300));
      }
      for (const std::string& secret : {w->server->password(), w->server->player().access_token,
                                        w->server->player().entitlement_token}) {
        if (error.find(secret) != std::string::npos) problems.push_back("a secret in: " + error);
      }
      return problems;
    }
    if (expected.record) {
      if (json::value(run.record) != common::parse_json(*expected.record)) {
        problems.push_back("expected " + *expected.record + ", got " +
                           common::to_json_compact(run.record).substr(0, 300));
      }
      return problems;
    }
    if (run.record.contains("error")) {
      problems.push_back("unexpected error: " + common::get_string(run.record, "error"));
      return problems;
    }
    // Complete: the same members in the same order, and those the fault may not touch unchanged.
    std::vector<std::string> keys, clean_keys;
    for (const auto& [k, v] : run.record) keys.emplace_back(k);
    for (const auto& [k, v] : clean.record) clean_keys.emplace_back(k);
    if (keys != clean_keys) {
      problems.push_back("members " + joined(keys) + " instead of " + joined(clean_keys));
    }
    auto may_change = [&](const std::string& path) {
      for (const auto& p : expected.may_change) {
        if (p == path) return true;
      }
      for (const auto& p : w->unstable) {
        if (p == path && row.op == operation::snapshot) return true;
      }
      return path == "exported_at";
    };
    for (const auto& [k, v] : clean.record) {
      const std::string key(k);
      if (key == "profile" && v.is_object()) {
        for (const auto& [pk, pv] : v.as_object()) {
          const std::string path = "profile/" + std::string(pk);
          const json::value* got = at_path(run.record, path);
          if (!may_change(path) && (!got || *got != pv)) {
            problems.push_back(path + " changed: " + show(got).substr(0, 200));
          }
          if (!got) problems.push_back(path + " is missing");
        }
        continue;
      }
      if (!may_change(key) && (!run.record.contains(k) || run.record.at(k) != v)) {
        problems.push_back(key + " changed: " + show(run.record.if_contains(k)).substr(0, 200));
      }
    }
    for (const auto& c : expected.checks) {
      if (std::string p = c(run, clean); !p.empty()) problems.push_back(p);
    }
    return problems;
  }
};

TEST_P(FaultMatrix, every_call_ends_as_specified) {
  const fault_column& column = GetParam();
  int tried = 0, as_specified = 0;
  for (const call_row& row : matrix_rows()) {
    SCOPED_TRACE(row.name + " / " + column.name);
    w->restore_data();
    for (const auto& key : row.evict) fs::remove(client::cache_dir() / (key + ".json"));
    if (row.fresh_images) fs::remove_all(export_inventory::image_cache_dir());
    if (row.fresh_coach_store) fs::remove(zelvo_coach::db_path());
    w->server->clear_faults();
    w->server->set_fault(
        emulator::fault::parse(row.method + " " + fill(row.path) + " " + column.switch_text));
    if (row.extra_fault) w->server->set_fault(emulator::fault::parse(*row.extra_fault));
    w->server->clear_requests();
    std::optional<test_support::scoped_settings> short_timeout;
    if (column.time_out) {
      short_timeout.emplace([](common::settings& s) { s.timeout_ms = TEST_TIMEOUT_MS; });
    }

    const run_output run = shared_world::run(row.op);
    short_timeout.reset();
    w->server->clear_faults();

    std::vector<std::string> problems = judge(row, row.expect(column), run);
    const int n = hits(row, w->server->requests());
    if (n == 0 || (column.counted_four_times && n % 4 != 0)) {
      problems.push_back("the faulted route was asked " + std::to_string(n) + " times");
    }
    ++tried;
    if (problems.empty()) ++as_specified;
    for (const auto& p : problems) ADD_FAILURE() << row.name << " / " << column.name << ": " << p;
  }
  g_tried += tried;
  g_as_specified += as_specified;
  std::printf("fault matrix, %s: %d calls tried, %d outcomes as specified\n", column.name, tried,
              as_specified);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(COLUMNS),
                         [](const ::testing::TestParamInfo<fault_column>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
