#include "zelvo_coach/match_history.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "client/local_session.h"
#include "client/service_urls.h"
#include "client/session.h"
#include "common/error_boundary.h"
#include "common/errors.h"
#include "common/json.h"
#include "common/local_time.h"
#include "common/text.h"
#include "zelvo_coach/evaluation.h"
#include "zelvo_coach/lookups.h"
#include "zelvo_coach/match_store.h"

namespace zelvo_coach {

namespace json = boost::json;

namespace {

// The last instant the calendar conversion accepts: 9999-12-31 23:59:59.999 UTC.
constexpr int64_t LAST_CONVERTIBLE_MS = 253402300799999;
constexpr size_t MAX_MATCH_ID_LENGTH = 64;

json::object error_record(std::string_view message) {
  return json::object{{"ok", false}, {"error", message}};
}

// A store failure in words that never carry the data folder's path: a filesystem error's
// what() names the path, its code's message does not.
json::object store_failure() {
  try {
    throw;
  } catch (const std::filesystem::filesystem_error& e) {
    return error_record(common::UNEXPECTED_ERROR_PREFIX + e.code().message());
  } catch (...) {
    return error_record(common::current_error_report().text);
  }
}

std::string kda_text(const json::object& m) {
  return std::to_string(common::get_int(m, "kills")) + "/" +
         std::to_string(common::get_int(m, "deaths")) + "/" +
         std::to_string(common::get_int(m, "assists"));
}

json::value score_of(const json::object& m) {
  const json::value* score = common::find_field(m, "score");
  return score != nullptr && score->is_array() ? *score : json::array{};
}

std::string date_of(int64_t played_at) {
  if (played_at <= 0 || played_at > LAST_CONVERTIBLE_MS) return "";
  return common::format_datetime_de(common::to_local_ms(played_at));
}

// A stored match's id and its record (stored_record_of with the columns from 1 on).
const std::string ROW_COLUMNS = "SELECT match_id, " + std::string(RECORD_COLUMNS) + " ";

struct player_id {
  std::string puuid;
  std::string riot_id;
  std::optional<client::session> session;  // with the client running
};

// The running client's player, with a session for the RR changes when the client version can
// be had too. Nullopt when the client does not answer (no lockfile, client closed).
std::optional<player_id> client_player(std::string_view region) {
  try {
    client::lock_record lock = client::read_lockfile();
    client::token_record tokens = client::get_local_tokens(lock);
    player_id p;
    p.puuid = tokens.puuid;
    p.riot_id = client::get_riot_id(lock);
    try {
      client::external_session running = client::get_external_session(lock);
      std::string version = client::services_version(running);
      p.session.emplace(std::string(region), std::move(tokens), p.riot_id, std::move(version),
                        std::move(running.region));
    } catch (const std::exception&) {
      // Without the version no player-data call is possible; the list goes on without RR.
    }
    return p;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The RR change of each of the player's recent competitive matches; empty on any failure (a
// wrong region, the service down): the list only loses its RR column.
std::map<std::string, int64_t, std::less<>> read_rr_changes(const client::session& session) {
  try {
    json::value answer = session.pd_get("/mmr/v1/players/" + client::path_segment(session.puuid()) +
                                        "/competitiveupdates?startIndex=0&endIndex=" +
                                        std::to_string(RR_UPDATES_COUNT) + "&queue=competitive");
    return _rr_changes(answer);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

json::object _match_evaluation(const json::object& m, const json::object& weapons,
                               const json::object& agents, const json::object& maps) {
  const json::object& weapon =
      common::get_object(weapons, common::to_lower_ascii(common::get_string(m, "primary_weapon")));
  std::string prim_name = common::get_string(weapon, "name");
  std::string prim_cat = common::get_string(weapon, "category");
  int64_t prim_n = common::get_int(m, "primary_weapon_kills", 0);

  narrative story = _narrative(m, prim_name, prim_n, prim_cat);
  json::array tiles = _tiles(m, story.hs_meaningful);

  const json::object& agent =
      common::get_object(agents, common::to_lower_ascii(common::get_string(m, "agent")));

  json::array strengths;
  for (const std::string& s : story.strengths) strengths.emplace_back(s);
  json::array weaknesses;
  for (const weakness& w : story.weaknesses) {
    weaknesses.push_back(json::object{{"title", w.title}, {"detail", w.detail}});
  }

  json::object out;
  out["won"] = common::get_bool(m, "won");
  out["map"] = map_name(maps, common::get_string(m, "_map_url"));
  out["agent"] = common::get_string(agent, "name");
  out["agent_icon"] = common::get_string(agent, "icon");
  out["primary_weapon"] = prim_name;
  out["kda"] = kda_text(m);
  out["adr"] = common::get_int(m, "adr", 0);
  out["aces"] = common::get_int(m, "aces", 0);
  out["score"] = score_of(m);
  out["rounds"] = common::get_int(m, "rounds", 0);
  out["tiles"] = std::move(tiles);
  out["strengths"] = std::move(strengths);
  out["weaknesses"] = std::move(weaknesses);
  out["focus"] = story.focus;
  return out;
}

bool _is_match_id(std::string_view id) {
  if (id.empty() || id.size() > MAX_MATCH_ID_LENGTH) return false;
  for (char c : id) {
    bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

json::object _list_entry(const stored_match& m, const json::object& agents,
                         const json::object& maps, std::optional<int64_t> rr_change) {
  const json::object& r = m.record;
  const std::string map_url = common::get_string(r, "_map_url");
  const json::object& agent =
      common::get_object(agents, common::to_lower_ascii(common::get_string(r, "agent")));
  const int64_t played_at = common::get_int(r, "_played_at", 0);
  json::object out;
  out["match_id"] = m.match_id;
  out["played_at"] = played_at;
  out["date"] = date_of(played_at);
  out["queue"] = common::get_string(r, "_queue");
  out["map"] = map_name(maps, map_url);
  out["map_icon"] = common::get_string(common::get_object(maps, map_url), "listIcon");
  out["agent"] = common::get_string(agent, "name");
  out["agent_icon"] = common::get_string(agent, "icon");
  out["won"] = common::get_bool(r, "won");
  out["score"] = score_of(r);
  out["kills"] = common::get_int(r, "kills", 0);
  out["deaths"] = common::get_int(r, "deaths", 0);
  out["assists"] = common::get_int(r, "assists", 0);
  out["acs"] = common::get_int(r, "acs", 0);
  if (rr_change)
    out["rr_change"] = *rr_change;
  else
    out["rr_change"] = nullptr;
  return out;
}

std::vector<stored_match> _load_match_rows(std::string_view puuid) {
  std::vector<stored_match> rows;
  sqlite_connection con = _db();
  sqlite_statement q(con, ROW_COLUMNS + "FROM matches WHERE puuid = ? ORDER BY played_at DESC");
  q.bind(1, puuid);
  while (q.step()) {
    if (std::optional<json::object> record = stored_record_of(q, 1))
      rows.push_back({q.column_text(0), std::move(*record)});
  }
  return rows;
}

std::optional<stored_match> _load_match_row(std::string_view match_id) {
  sqlite_connection con = _db();
  sqlite_statement q(con, ROW_COLUMNS + "FROM matches WHERE match_id = ?");
  q.bind(1, match_id);
  if (!q.step()) return std::nullopt;
  std::optional<json::object> record = stored_record_of(q, 1);
  if (!record) return std::nullopt;
  return stored_match{q.column_text(0), std::move(*record)};
}

std::optional<std::string> _newest_player() {
  sqlite_connection con = _db();
  sqlite_statement q(con, "SELECT puuid FROM matches ORDER BY played_at DESC LIMIT 1");
  if (!q.step()) return std::nullopt;
  return q.column_text(0);
}

std::map<std::string, int64_t, std::less<>> _rr_changes(const json::value& updates) {
  std::map<std::string, int64_t, std::less<>> out;
  if (!updates.is_object()) return out;
  for (const json::value& e : common::get_array(updates, "Matches")) {
    if (!e.is_object()) continue;
    std::string id = common::get_string(e, "MatchID");
    const json::value* change = common::find_field(e.get_object(), "RankedRatingEarned");
    const std::optional<int64_t> rr = change ? common::to_int(*change) : std::nullopt;
    if (id.empty() || !rr) continue;
    out.emplace(std::move(id), *rr);
  }
  return out;
}

json::object list_matches(std::string_view region) {
  try {
    client::check_region(region);
  } catch (...) {
    return error_record(common::current_error_report().text);
  }
  try {
    json::object out;
    std::optional<player_id> player = client_player(region);
    const bool live = player.has_value();
    // Without a store file there is nothing to list, and nothing is created just to say so.
    const bool stored = std::filesystem::exists(db_path());
    if (!player && stored) {
      if (std::optional<std::string> newest = _newest_player()) player = player_id{*newest, "", {}};
    }
    std::vector<stored_match> rows;
    if (player && stored) rows = _load_match_rows(player->puuid);

    json::array entries;
    json::array queues;
    if (!rows.empty()) {
      std::map<std::string, int64_t, std::less<>> rr;
      if (player->session) rr = read_rr_changes(*player->session);
      json::object agents = _agents();
      json::object maps = _maps();
      for (const stored_match& m : rows) {
        auto it = rr.find(m.match_id);
        entries.push_back(_list_entry(m, agents, maps,
                                      it != rr.end() ? std::optional(it->second) : std::nullopt));
        const std::string queue = common::get_string(m.record, "_queue");
        bool seen = false;
        for (const json::value& q : queues) seen = seen || q.get_string() == queue;
        if (!seen) queues.emplace_back(queue);
      }
    }
    out["ok"] = true;
    out["riot_id"] = player ? player->riot_id : std::string();
    out["live"] = live;
    out["queues"] = std::move(queues);
    out["matches"] = std::move(entries);
    return out;
  } catch (...) {
    return store_failure();
  }
}

json::object get_match(std::string_view region, std::string_view match_id) {
  try {
    client::check_region(region);
  } catch (...) {
    return error_record(common::current_error_report().text);
  }
  if (!_is_match_id(match_id)) return error_record(MATCH_NOT_STORED);
  try {
    if (!std::filesystem::exists(db_path())) return error_record(MATCH_NOT_STORED);
    std::optional<stored_match> row = _load_match_row(match_id);
    if (!row) return error_record(MATCH_NOT_STORED);
    json::object weapons = _weapons();
    json::object agents = _agents();
    json::object maps = _maps();
    const std::string map_url = common::get_string(row->record, "_map_url");
    const int64_t played_at = common::get_int(row->record, "_played_at", 0);
    json::object out;
    out["ok"] = true;
    out["match_id"] = row->match_id;
    out["played_at"] = played_at;
    out["date"] = date_of(played_at);
    out["queue"] = common::get_string(row->record, "_queue");
    out["map_icon"] = common::get_string(common::get_object(maps, map_url), "listIcon");
    out["match"] = _match_evaluation(row->record, weapons, agents, maps);
    return out;
  } catch (...) {
    return store_failure();
  }
}

}  // namespace zelvo_coach
