#include "zelvo_analytics/match_document.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/json.h"
#include "common/text.h"

namespace zelvo_analytics {

namespace json = boost::json;

namespace {

// The roundResult of the rounds a surrender gave away.
constexpr std::string_view SURRENDERED = "Surrendered";

// The members `keys` of `v`, found in one pass over its members: a key search scans them again
// for every key, and a document holds thousands of such objects. A member that is absent or null
// is nullptr, as common::find_field gives it; so is every member when `v` is not an object.
template <size_t N>
std::array<const json::value*, N> members(const json::value& v,
                                          const std::array<std::string_view, N>& keys) {
  // Slots follow the order of `keys`, which callers rely on when they unpack the result by
  // position. With the four damage keys, {"damage": 30, "legshots": 1} fills slots 0 and 3 and
  // leaves 1 and 2 null. The pointers refer into `v` and hold only while it is alive and
  // unchanged.
  std::array<const json::value*, N> found{};
  const json::object* object = v.if_object();
  if (object == nullptr) return found;
  for (const json::key_value_pair& member : *object) {
    if (member.value().is_null()) continue;
    for (size_t i = 0; i < N; ++i) {
      if (member.key() == keys[i]) {
        found[i] = &member.value();
        // The first equal key takes the member, so `keys` must be distinct: a repeated one would
        // keep nullptr in its later slot.
        break;
      }
    }
  }
  return found;
}

// A member found by members(): its integer value, else `def`; its text, else nullopt.
int64_t int_or(const json::value* member, int64_t def) {
  return member != nullptr ? common::to_int(*member).value_or(def) : def;
}

// An empty JSON string gives an engaged, empty view, so callers can tell "" from a missing text.
opt_string text_of(const json::value* member) {
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return std::string_view(member->get_string());
}

// A string member, or nullopt when it is absent, null or not a string.
opt_string optional_string(const json::value& v, std::string_view key) {
  return text_of(common::find_field(v, key));
}

// A string member, or "" when it is absent, null or not a string.
std::string_view string_or_empty(const json::value& v, std::string_view key) {
  return optional_string(v, key).value_or(std::string_view());
}

// Counts from zero: where("teams", 1) gives "teams[1]", the second team.
std::string where(std::string_view list, size_t index) {
  return std::string(list) + "[" + std::to_string(index) + "]";
}

match_info read_info(const json::value& doc) {
  const json::value* info = common::find_field(doc, "matchInfo");
  match_info out;
  if (info == nullptr) return out;
  out.match_id = string_or_empty(*info, "matchId");
  out.game_start_millis = common::get_int(*info, "gameStartMillis", 0);
  out.queue_id = string_or_empty(*info, "queueID");
  out.map_id = string_or_empty(*info, "mapId");
  return out;
}

match_player read_player(const json::value& v, size_t index) {
  match_player p;
  const json::value* subject = common::find_field(v, "subject");
  if (subject == nullptr || !subject->is_string()) {
    throw match_document_error("Match-Daten unvollständig: " + where("players", index) +
                               " hat kein \"subject\"");
  }
  p.subject = subject->get_string();
  p.team_id = optional_string(v, "teamId");
  p.character_id = optional_string(v, "characterId");
  if (const json::value* tier = common::find_field(v, "competitiveTier")) {
    p.competitive_tier = common::to_int(*tier);
  }
  if (const json::value* stats = common::find_field(v, "stats")) {
    p.kills = common::get_int(*stats, "kills", 0);
    p.deaths = common::get_int(*stats, "deaths", 0);
    p.assists = common::get_int(*stats, "assists", 0);
    p.score = common::get_int(*stats, "score", 0);
    p.rounds_played = common::get_int(*stats, "roundsPlayed", 0);
  }
  return p;
}

match_team read_team(const json::value& v, size_t index) {
  match_team t;
  t.team_id = optional_string(v, "teamId");
  t.rounds_won = common::get_int(v, "roundsWon", 0);
  t.won = common::get_bool(v, "won", false);
  // Only a winner needs an id; a losing team without one is kept with nullopt. An empty string
  // counts as an id here.
  if (t.won && !t.team_id) {
    throw match_document_error("Match-Daten unvollständig: " + where("teams", index) +
                               " hat gewonnen, aber keine \"teamId\"");
  }
  return t;
}

// One damage entry; absent, null or non-number figures count 0.
damage_entry read_damage(const json::value& v) {
  const auto [damage, headshots, bodyshots, legshots] =
      members<4>(v, {"damage", "headshots", "bodyshots", "legshots"});
  // Values are matched by position, so their order must be that of the fields in damage_entry. All
  // four are int64_t: a swap would compile and silently mix up the figures.
  return {int_or(damage, 0), int_or(headshots, 0), int_or(bodyshots, 0), int_or(legshots, 0)};
}

player_round_stats read_player_stats(const json::value& v) {
  const auto [subject, damage, economy] = members<3>(v, {"subject", "damage", "economy"});
  player_round_stats s;
  s.subject = text_of(subject);
  if (damage != nullptr && damage->is_array()) {
    s.damage.reserve(damage->get_array().size());
    // An element that is no object still adds an entry, with all figures 0, because members() then
    // returns only null pointers.
    for (const json::value& d : damage->get_array()) s.damage.push_back(read_damage(d));
  }
  if (economy != nullptr) s.loadout_value = common::get_int(*economy, "loadoutValue", 0);
  return s;
}

round_result read_round(const json::value& v, size_t index) {
  round_result r;
  const json::value* num = common::find_field(v, "roundNum");
  std::optional<int64_t> round_num;
  if (num != nullptr) round_num = common::to_int(*num);
  if (!round_num) {
    throw match_document_error("Match-Daten unvollständig: " + where("roundResults", index) +
                               " hat keine \"roundNum\"");
  }
  r.round_num = *round_num;
  r.winning_team = optional_string(v, "winningTeam");
  r.bomb_planter = string_or_empty(v, "bombPlanter");
  r.bomb_defuser = string_or_empty(v, "bombDefuser");
  r.surrendered = string_or_empty(v, "roundResult") == SURRENDERED;
  for (const json::value& s : common::get_array(v, "playerStats")) {
    r.player_stats.push_back(read_player_stats(s));
  }
  return r;
}

// Returns a copy that keeps the number's kind, so 12 stays an integer and 12.5 a double. Returning
// `nullptr` builds a JSON null value, not a pointer.
json::value number_or_null(const json::value& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr || !common::is_number(*field)) return nullptr;
  return *field;
}

kill_event read_kill(const json::value& v) {
  const auto [round, round_time, killer, victim, assistants, location, finishing] =
      members<7>(v, {"round", "roundTime", "killer", "victim", "assistants", "victimLocation",
                     "finishingDamage"});
  kill_event k;
  // The default is -1 rather than 0 because round 0 exists, and a kill without a round would
  // otherwise appear to belong to it.
  k.round = int_or(round, -1);
  k.round_time = int_or(round_time, 0);
  k.killer = text_of(killer);
  k.victim = text_of(victim);
  if (assistants != nullptr && assistants->is_array()) {
    for (const json::value& a : assistants->get_array()) {
      // Entries that are not strings are dropped, so ["a", 5, "b"] leaves two assistants and
      // positions may shift against the document.
      if (a.is_string()) k.assistants.emplace_back(a.get_string());
    }
  }
  if (location != nullptr) {
    k.x = number_or_null(*location, "x");
    k.y = number_or_null(*location, "y");
  }
  if (finishing != nullptr) {
    k.damage_type = optional_string(*finishing, "damageType");
    k.damage_item = optional_string(*finishing, "damageItem");
  }
  return k;
}

}  // namespace

// The first violation ends the read, and the exception discards `out`. The order of sections
// decides what is reported: with a bad player and a bad round, the message names the player.
match_document read_match_document(const json::value& doc) {
  if (!doc.is_object()) {
    throw match_document_error("Match-Daten unlesbar: das Dokument ist kein JSON-Objekt");
  }
  match_document out;
  out.info = read_info(doc);
  const json::array& players = common::get_array(doc, "players");
  out.players.reserve(players.size());
  for (size_t i = 0; i < players.size(); ++i) out.players.push_back(read_player(players[i], i));
  const json::array& teams = common::get_array(doc, "teams");
  out.teams.reserve(teams.size());
  for (size_t i = 0; i < teams.size(); ++i) out.teams.push_back(read_team(teams[i], i));
  const json::array& rounds = common::get_array(doc, "roundResults");
  out.rounds.reserve(rounds.size());
  for (size_t i = 0; i < rounds.size(); ++i) out.rounds.push_back(read_round(rounds[i], i));
  const json::array& kills = common::get_array(doc, "kills");
  out.kills.reserve(kills.size());
  for (const json::value& k : kills) out.kills.push_back(read_kill(k));
  return out;
}

}  // namespace zelvo_analytics
