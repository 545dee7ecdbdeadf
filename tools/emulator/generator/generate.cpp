#include "emulator/generator/generate.h"

#include <boost/json/object.hpp>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "common/json.h"
#include "common/paths.h"

#include "emulator/generator/catalogue.h"
#include "emulator/generator/matches.h"
#include "emulator/generator/player.h"
#include "emulator/generator/seasons.h"
#include "emulator/generator/services.h"

namespace emulator {

using namespace world_gen;
namespace json = boost::json;

namespace {

constexpr std::string_view CLIENT_VERSION = "release-10.09-shipping-13-3485043";
// The next patch, which the catalogue does not know yet.
constexpr std::string_view NEWER_CLIENT_VERSION = "release-10.10-shipping-9-3520188";

world_params params_for(uint64_t seed, world_size size, const world_options& options) {
  world_params p;
  p.gold_player = options.rank == player_rank::gold;
  p.loadout_v3_only = options.loadout_v3_only;
  p.entitlements_by_types = options.entitlements == entitlements_form::by_types;
  // Every third world's player has just played an unrated match, so that worlds of both kinds
  // come from plain seeds.
  p.newest_unrated = seed % 3 == 0;
  if (size == world_size::small) {
    p.small = true;
    p.generated_skins = 3;
    p.buddies = p.sprays = p.cards = p.titles = 2;
    p.leaderboard_players = 15;
  } else {
    // About 900 skins with the standard and the fixed ones, as the real catalogue has.
    p.generated_skins = 864;
    p.buddies = 420;
    p.sprays = 560;
    p.cards = 520;
    p.titles = 330;
    p.leaderboard_players = 12000;
  }
  return p;
}

// Moves the newest unrated or deathmatch match behind the newest match: every other match starts
// earlier by its length and a pause, it starts three minutes after the former newest one ended,
// and its documents follow (start time, the player's tier after the last competitive match). The
// competitive matches keep their order, so the rating chain stays as it was.
void end_off_queue(std::vector<match_summary>& matches, const player_record& player,
                   const std::vector<season_entry>& seasons, const std::filesystem::path& dir,
                   const world_files& files) {
  auto off_queue = std::find_if(matches.begin(), matches.end(), [](const match_summary& m) {
    return m.queue == "unrated" || m.queue == "deathmatch";
  });
  if (off_queue == matches.end()) throw std::logic_error("the world has no unrated match");
  if (off_queue == matches.begin()) return;
  const auto doc_path = [](const match_summary& m) {
    return "pd/eu/match-details/v1/matches/" + m.id + ".json";
  };
  std::map<std::string, json::value> docs;
  for (const auto& m : matches) {
    docs[m.id] = common::parse_json(common::read_file(dir / doc_path(m)));
  }
  auto length_of = [&docs](const match_summary& m) {
    return docs[m.id].at("matchInfo").at("gameLengthMillis").to_number<int64_t>();
  };
  const int64_t minute = 60000;
  const int64_t shift = length_of(*off_queue) + 8 * minute;
  for (auto& m : matches)
    if (m.id != off_queue->id) m.start_ms -= shift;
  off_queue->start_ms = matches.front().start_ms + length_of(matches.front()) + 3 * minute;
  int tier_now = 0;
  for (const auto& m : matches)
    if (m.queue == "competitive") {
      tier_now = m.tier_after;
      break;
    }
  std::rotate(matches.begin(), off_queue, off_queue + 1);
  matches.front().tier_before = matches.front().tier_after = tier_now;

  for (const auto& m : matches) {
    if (act_at(seasons, m.start_ms) != m.season_id)
      throw std::logic_error("moving the matches crossed an act's start");
    json::value& doc = docs[m.id];
    doc.at("matchInfo").as_object()["gameStartMillis"] = m.start_ms;
    if (&m == &matches.front()) {
      for (auto& who : doc.at("players").as_array())
        if (common::get_string(who, "subject") == player.puuid)
          who.as_object()["competitiveTier"] = tier_now;
    }
    files.write(doc_path(m), doc, true);
  }
}

}  // namespace

void generate_world(const std::filesystem::path& dir, uint64_t seed, world_size size,
                    player_rank rank) {
  world_options options;
  options.rank = rank;
  generate_world(dir, seed, size, options);
}

void generate_world(const std::filesystem::path& dir, uint64_t seed, world_size size,
                    const world_options& options) {
  std::filesystem::create_directories(dir);
  const world_files files(dir);
  const world_params params = params_for(seed, size, options);

  const catalogue cat = build_catalogue(seed, params);
  write_catalogue(cat, CLIENT_VERSION, files);

  const std::vector<season_entry> seasons = build_seasons(seed, params.small);
  write_content(seasons, files);
  write_competitive_seasons(cat, seasons, files);

  player_record player = build_player(seed, params, cat);
  const season_entry& act = active_act(seasons);
  boost::json::object leaderboard = build_leaderboard(seed, params, cat, act.id, player);

  std::vector<match_summary> matches = build_matches(seed, params, cat, player, seasons, files);
  if (options.ends_off_queue) end_off_queue(matches, player, seasons, dir, files);
  // The player's own leaderboard entry counts the same wins as the rank data.
  if (player.leaderboard_rank > 0) {
    leaderboard["Players"]
        .as_array()[static_cast<size_t>(player.leaderboard_rank - 1)]
        .as_object()["numberOfWins"] = act_wins(matches, act.id, params.small);
  }
  files.write("pd/eu/mmr/v1/leaderboards/affinity/eu/queue/competitive/season/" + act.id + ".json",
              leaderboard, true);
  write_services(seed, {params, cat, player, seasons, matches},
                 options.newer_client ? NEWER_CLIENT_VERSION : CLIENT_VERSION, files);

  boost::json::object manifest;
  // No update: the manifest names the program's own version.
  manifest["latest_version"] = ZELVO_VERSION;
  manifest["download_url"] = "{{BASE}}/download";
  manifest["notes"] = "Fehlerbehebungen und kleinere Verbesserungen.";
  files.write("update/manifest.json", manifest, false);
}

}  // namespace emulator
