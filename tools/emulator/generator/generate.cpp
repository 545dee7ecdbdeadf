#include "emulator/generator/generate.h"

#include <boost/json/object.hpp>

#include "emulator/generator/catalogue.h"
#include "emulator/generator/matches.h"
#include "emulator/generator/player.h"
#include "emulator/generator/seasons.h"
#include "emulator/generator/services.h"

namespace emulator {

using namespace world_gen;

namespace {

constexpr std::string_view CLIENT_VERSION = "release-10.09-shipping-13-3485043";

world_params params_for(uint64_t seed, world_size size, player_rank rank) {
  world_params p;
  p.gold_player = rank == player_rank::gold;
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

}  // namespace

void generate_world(const std::filesystem::path& dir, uint64_t seed, world_size size,
                    player_rank rank) {
  std::filesystem::create_directories(dir);
  const world_files files(dir);
  const world_params params = params_for(seed, size, rank);

  const catalogue cat = build_catalogue(seed, params);
  write_catalogue(cat, CLIENT_VERSION, files);

  const std::vector<season_entry> seasons = build_seasons(seed, params.small);
  write_content(seasons, files);

  player_record player = build_player(seed, params, cat);
  const season_entry& act = active_act(seasons);
  boost::json::object leaderboard = build_leaderboard(seed, params, cat, act.id, player);

  const std::vector<match_summary> matches =
      build_matches(seed, params, cat, player, seasons, files);
  // The player's own leaderboard entry counts the same wins as the rank data.
  if (player.leaderboard_rank > 0) {
    leaderboard["Players"]
        .as_array()[static_cast<size_t>(player.leaderboard_rank - 1)]
        .as_object()["numberOfWins"] = act_wins(matches, act.id, params.small);
  }
  files.write("pd/eu/mmr/v1/leaderboards/affinity/eu/queue/competitive/season/" + act.id + ".json",
              leaderboard, true);
  write_services(seed, {params, cat, player, seasons, matches}, CLIENT_VERSION, files);

  boost::json::object manifest;
  manifest["latest_version"] = "2.1";
  manifest["download_url"] = "{{BASE}}/download";
  manifest["notes"] = "Fehlerbehebungen und kleinere Verbesserungen.";
  files.write("update/manifest.json", manifest, false);
}

}  // namespace emulator
