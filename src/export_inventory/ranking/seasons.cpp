#include "export_inventory/ranking/seasons.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

#include "client/service_urls.h"
#include "common/json.h"
#include "common/text.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// Holds the season list; both the episode lookup and the current act lookup read it.
constexpr std::string_view CONTENT_PATH = "/content-service/v3/content";

// Compared directly rather than through std::isdigit, which depends on the locale and is undefined
// for negative char values.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A non-empty run of digits and nothing else.
bool all_digits(std::string_view s) {
  // std::all_of is true for an empty range, so without the first test a bare "Episode" would pass
  // as a numbered one.
  return !s.empty() && std::all_of(s.begin(), s.end(), is_digit);
}

// The member as text when it is one; "" otherwise.
std::string_view text_or_empty(const json::value& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr || !field->is_string()) return {};
  // The view points into the string held by `v`, so it must not outlive that document.
  return field->get_string();
}

const json::value* text_field(const json::value& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  return field != nullptr && field->is_string() ? field : nullptr;
}

std::string require_id(const json::value& season) { return common::require_string(season, "ID"); }

bool type_is(const json::value& season, std::string_view lower_type) {
  return common::to_lower_ascii(text_or_empty(season, "Type")) == lower_type;
}

// The member as an object; nullptr when absent or null. Anything else is a malformed answer.
// (A template, so an object argument is never copied into a temporary value.)
template <class Obj>
const json::object* object_or_null(const Obj& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr) return nullptr;
  // Throwing keeps a malformed answer apart from a player without seasons: the first ends in an
  // empty account age object, the second in a season count of 0.
  if (!field->is_object()) {
    throw std::runtime_error("Feld '" + std::string(key) + "' ist kein Objekt");
  }
  return &field->get_object();
}

// A missing counter is 0, but one that is present and not a number throws rather than quietly
// marking the season as unplayed.
int64_t count_or_zero(const json::object& entry, std::string_view key) {
  const json::value* field = common::find_field(entry, key);
  if (field == nullptr) return 0;
  std::optional<int64_t> n = common::to_int(*field);
  if (!n) throw std::runtime_error("Feld '" + std::string(key) + "' ist keine Zahl");
  return *n;
}

// Takes the result of a field lookup directly, so an absent member (nullptr) and a value that is
// no integer both come out as JSON null.
json::value int_or_null(const json::value* v) {
  std::optional<int64_t> n = v ? common::to_int(*v) : std::nullopt;
  if (!n) return nullptr;
  return *n;
}

json::value int_or_null(std::optional<int64_t> n) {
  if (!n) return nullptr;
  return *n;
}

// The record for a player whose tier qualifies but who was not located, also used when a request
// fails. It has no rank or rating keys, so readers must check `found` first.
json::object not_found() {
  json::object record;
  record["eligible"] = true;
  record["found"] = false;
  return record;
}

// Serves the probe (start 0, size 1) and the full pages alike. Region and act id are passed
// through path_segment because they become parts of the path.
std::string leaderboard_path(const client::session& session, std::string_view act_id,
                             int64_t start_index, int64_t size) {
  return "/mmr/v1/leaderboards/affinity/" + client::path_segment(session.region()) +
         "/queue/competitive/season/" + client::path_segment(act_id) +
         "?startIndex=" + std::to_string(start_index) + "&size=" + std::to_string(size);
}

}  // namespace

// Accepts "V25", "Episode 1" and "episode1" in any letter case; refuses "V", "v 5" and "Episode".
bool is_episode_name(std::string_view name) {
  const std::string lower = common::to_lower_ascii(common::trim(name));
  // `s` is a view into `lower`, which therefore has to stay a named local.
  std::string_view s = lower;
  if (s.size() > 1 && s.front() == 'v') return all_digits(s.substr(1));
  if (!common::starts_with(s, "episode")) return false;
  s.remove_prefix(7);
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return all_digits(s);
}

// Matches the word anywhere in the name, so "IMMORTAL 2" qualifies whatever its division number.
bool is_leaderboard_tier(std::string_view tier_name) {
  const std::string lower = common::to_lower_ascii(tier_name);
  return lower.find("immortal") != std::string::npos || lower.find("radiant") != std::string::npos;
}

// Treats an episode as the span from its own start to the start of the next one and collects the
// acts that begin in it. The index counts from 1 in order of start time, not in catalogue order;
// an index out of range gives an empty set.
season_id_set episode_season_ids_from(const json::value& content, int64_t episode_index) {
  const json::array& seasons = common::get_array(content, "Seasons");
  // Both members refer into `content` instead of copying, so they are valid just as long as it is.
  struct episode {
    const json::value* season;
    std::string_view start;  // "9999" when missing, for the order only
  };
  std::vector<episode> episodes;
  for (const json::value& s : seasons) {
    // The name test leaves out entries typed as episodes but not numbered; counting them would
    // shift the index of those that follow.
    if (!type_is(s, "episode") || !is_episode_name(text_or_empty(s, "Name"))) continue;
    const json::value* start = text_field(s, "StartTime");
    episodes.push_back({&s, start ? std::string_view(start->get_string()) : END_OF_TIME});
  }
  // The start times are written year first, so their texts sort in time.
  std::stable_sort(episodes.begin(), episodes.end(),
                   [](const episode& a, const episode& b) { return a.start < b.start; });
  if (episode_index < 1 || static_cast<std::size_t>(episode_index) > episodes.size()) return {};

  const std::size_t target = static_cast<std::size_t>(episode_index - 1);
  const json::value& episode = *episodes[target].season;
  const std::string start(text_or_empty(episode, "StartTime"));
  // The next episode's start bounds this one. The last episode has no successor and uses the far
  // end instead.
  const std::string end = target + 1 < episodes.size()
                              ? common::require_string(*episodes[target + 1].season, "StartTime")
                              : std::string(END_OF_TIME);

  season_id_set ids;
  for (const json::value& s : seasons) {
    if (!type_is(s, "act")) continue;
    const std::string_view act_start = text_or_empty(s, "StartTime");
    // The upper bound is exclusive, so an act starting together with the next episode belongs to
    // that one. With starts "2020-06" and "2021-01", index 1 takes an act of "2020-10" and leaves
    // one of "2021-01".
    if (act_start >= start && act_start < end) ids.insert(require_id(s));
  }
  // The episode's own id joins its acts, so a match on either counts.
  ids.insert(require_id(episode));
  return ids;
}

// The first active act decides: if it has no text id the result is nullopt, and later entries are
// not tried.
std::optional<std::string> current_act_id_from(const json::value& content) {
  for (const json::value& s : common::get_array(content, "Seasons")) {
    if (text_or_empty(s, "Type") == "act" && common::get_bool(s, "IsActive")) {
      const json::value* id = text_field(s, "ID");
      if (id == nullptr) return std::nullopt;
      // Copied into an owned string, because the content may be a temporary that is gone once the
      // caller has its result.
      return std::string(id->get_string());
    }
  }
  return std::nullopt;
}

// Tier details are keyed by the tier number as text, so tier 24 looks up "24". Without a tier, or
// without an entry for it, the search begins at the top of the board.
int64_t leaderboard_start_index(const json::value& probe, std::optional<int64_t> tier_num) {
  if (!tier_num) return 0;
  const json::object& details = common::get_object(probe, "tierDetails");
  const json::value* entry = details.if_contains(std::to_string(*tier_num));
  if (entry == nullptr) return 0;
  return common::get_int(*entry, "startingIndex", 0);
}

// Starts in the order they are tried: the tier's own page, then neighbours at growing distance,
// reaching one page further down the board than up. Negative starts are clamped to 0, so starts
// can repeat: with `s` 0 and page size P they are 0, 0, P, 0, 2P, 3P.
std::array<int64_t, 6> leaderboard_page_starts(int64_t s) {
  const int64_t page = LEADERBOARD_PAGE_SIZE;
  return {s,
          std::max<int64_t>(s - page, 0),
          s + page,
          std::max<int64_t>(s - 2 * page, 0),
          s + 2 * page,
          s + 3 * page};
}

// Reads pages one at a time through `read_page` and stops at the first entry with the player's
// puuid, so an early hit saves the remaining requests. Taking the reader as a parameter keeps the
// search independent of a session.
json::object leaderboard_position_from(const json::value& probe,
                                       const leaderboard_page_reader& read_page,
                                       std::string_view puuid,
                                       std::optional<int64_t> current_tier_num,
                                       std::optional<int64_t> current_rr) {
  // Anonymised entries carry an empty puuid: a player without one is never "found" among them.
  if (puuid.empty()) return not_found();
  // Covers the probe as well as the pages: an exception from either ends in the not-found record.
  try {
    const json::value* total = common::find_field(probe, "totalPlayers");
    const int64_t start = leaderboard_start_index(probe, current_tier_num);
    for (int64_t page_start : leaderboard_page_starts(start)) {
      const json::value page = read_page(page_start);
      for (const json::value& player : common::get_array(page, "Players")) {
        if (text_or_empty(player, "puuid") != puuid) continue;
        const json::value* rr = common::find_field(player, "rankedRating");
        json::object record;
        record["eligible"] = true;
        record["found"] = true;
        record["rank"] = int_or_null(common::find_field(player, "leaderboardRank"));
        record["total_players"] = int_or_null(total);
        // The rating known from the rank data stands in when the entry has none. A rating that is
        // present but not an integer becomes null instead.
        record["rr"] = rr != nullptr ? int_or_null(rr) : int_or_null(current_rr);
        return record;
      }
    }
  } catch (const std::exception&) {
    // A page that cannot be read ends the search: the pages after it would only cost requests.
  }
  return not_found();
}

// An absent level on the way down to the seasons means nothing was played and gives the empty set;
// a level of the wrong type throws.
season_id_set played_season_ids_from(const json::value& rank_data) {
  if (!rank_data.is_object()) throw std::runtime_error("Rangdaten sind kein Objekt");
  const json::object* skills = object_or_null(rank_data, "QueueSkills");
  const json::object* competitive = skills ? object_or_null(*skills, "competitive") : nullptr;
  const json::object* seasons =
      competitive ? object_or_null(*competitive, "SeasonalInfoBySeasonID") : nullptr;
  season_id_set played;
  if (seasons == nullptr) return played;
  for (const json::key_value_pair& season : *seasons) {
    if (!season.value().is_object()) {
      throw std::runtime_error("Saisoneintrag '" + std::string(season.key()) + "' ist kein Objekt");
    }
    const json::object& entry = season.value().get_object();
    // Either counter is enough: no wins but 3 games counts as played, while an entry with both
    // missing sums to 0 and is skipped.
    if (count_or_zero(entry, "NumberOfWins") + count_or_zero(entry, "NumberOfGames") > 0) {
      played.emplace(season.key());
    }
  }
  return played;
}

json::object account_age_from(const season_id_set& played, const season_id_set& episode_1,
                              const season_id_set& episode_2) {
  // One shared season is enough. An empty act set, as left by a failed lookup, gives false.
  auto shares = [&](const season_id_set& acts) {
    return std::any_of(acts.begin(), acts.end(),
                       [&](const std::string& id) { return played.contains(id); });
  };
  json::object record;
  record["season_count"] = static_cast<int64_t>(played.size());
  record["is_og"] = shares(episode_1);
  // Tested independently of the flag above, so a player active in both episodes has both set.
  record["is_wannabe_og"] = shares(episode_2);
  return record;
}

season_id_set get_episode_season_ids(const client::session& session, int64_t episode_index,
                                     const common::line_writer& out) {
  json::value content;
  try {
    content = session.shared_get(CONTENT_PATH);
  } catch (const std::exception& e) {
    out("  [Episode-Erkennung] Anfrage fehlgeschlagen (evtl. falscher Shard '" + session.region() +
        "'): " + e.what());
    return {};
  }
  try {
    return episode_season_ids_from(content, episode_index);
  } catch (const std::exception& e) {
    out(std::string("  [Episode-Erkennung] Unerwartetes Antwortformat: ") + e.what());
    return {};
  }
}

std::optional<std::string> get_current_act_id(const client::session& session) {
  try {
    return current_act_id_from(session.shared_get(CONTENT_PATH));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

namespace {

// Pages of the search asked for at once after the probe: the player is nearly always on one of
// the first three, and the rest are read only if the search gets that far.
constexpr std::size_t LEADERBOARD_PAGES_AHEAD = 3;

void start_first_pages(const client::session& session, std::string_view act,
                       const json::value& probe, std::optional<int64_t> current_tier_num) {
  if (session.puuid().empty()) return;  // the search reads no page then
  try {
    const auto starts = leaderboard_page_starts(leaderboard_start_index(probe, current_tier_num));
    for (std::size_t i = 0; i < LEADERBOARD_PAGES_AHEAD && i < starts.size(); ++i) {
      session.read_ahead_pd(leaderboard_path(session, act, starts[i], LEADERBOARD_PAGE_SIZE));
    }
  } catch (const std::exception&) {
    // A probe the search cannot start from reads no page either.
  }
}

}  // namespace

json::object get_leaderboard_position(const client::session& session, std::string_view tier_name,
                                      std::optional<int64_t> current_tier_num,
                                      std::optional<int64_t> current_rr) {
  if (!is_leaderboard_tier(tier_name)) {
    json::object record;
    record["eligible"] = false;
    return record;
  }
  const std::optional<std::string> act = get_current_act_id(session);
  if (!act) return not_found();

  json::value probe;
  try {
    probe = session.pd_get(leaderboard_path(session, *act, 0, 1));
  } catch (const std::exception&) {
    return not_found();
  }
  start_first_pages(session, *act, probe, current_tier_num);
  const leaderboard_page_reader read_page = [&](int64_t start_index) {
    return session.pd_get(leaderboard_path(session, *act, start_index, LEADERBOARD_PAGE_SIZE));
  };
  return leaderboard_position_from(probe, read_page, session.puuid(), current_tier_num, current_rr);
}

json::object get_account_age_estimate(const client::session& session,
                                      const common::line_writer& out) {
  season_id_set played;
  try {
    if (session.puuid().empty()) return {};
    played = played_season_ids_from(
        session.pd_get("/mmr/v1/players/" + client::path_segment(session.puuid())));
  } catch (const std::exception&) {
    return {};
  }
  // Each episode lookup reads the content anew; a failed one only leaves its flag false.
  const season_id_set episode_1 = get_episode_season_ids(session, 1, out);
  const season_id_set episode_2 = get_episode_season_ids(session, 2, out);
  return account_age_from(played, episode_1, episode_2);
}

}  // namespace export_inventory
