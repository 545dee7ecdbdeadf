#pragma once
// The generated world before it is written out: the catalogue, the player, the seasons and
// the matches as plain records. The parts of the generator build these one after the other
// (each from its own random stream) and the writers turn them into the service answers.

#include <boost/json/value.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/generator/tables.h"

namespace emulator::world_gen {

// A display name in the two languages the catalogue is read in.
struct named {
  std::string en;
  std::string de;
};

struct skin_level {
  std::string uuid;
  named name;
  std::string_view level_item;  // empty: null
  bool has_icon = false;
};

struct skin_chroma {
  std::string uuid;
  named name;
  bool has_icon = false;
  bool has_render = false;
  bool has_swatch = false;
};

struct skin_entry {
  std::string uuid;
  std::string theme_uuid;
  named name;
  tier_kind tier = tier_kind::none;
  std::string tier_uuid;  // empty: no tier (null in the catalogue)
  bool has_icon = false;
  size_t weapon = 0;  // index into weapon_defs()
  bool standard = false;
  bool special = false;          // one of the fixed skins of special_skin_defs()
  int special_owned_levels = 0;  // for the fixed skins: how many levels the player owns
  int store_price = 0;           // VP price in the store; 0: none (not sold)
  int line = -1;                 // index into catalogue::lines for generated skins
  std::vector<skin_level> levels;
  std::vector<skin_chroma> chromas;
};

// A buddy level, spray, player card or player title.
struct accessory {
  std::string uuid;
  std::string line_uuid;  // the spray's level, unused otherwise
  named name;
  named text;             // titles: the title text
  std::string tier_uuid;  // empty: no contentTierUuid member
  bool has_icon = true;
};

struct catalogue {
  bool small = false;
  std::vector<size_t> weapons;  // indices into weapon_defs(), in catalogue order
  std::vector<skin_entry> skins;
  std::vector<accessory> buddies, sprays, cards, titles;
  std::vector<size_t> agents;          // indices into agent_defs()
  std::vector<size_t> maps;            // indices into map_defs()
  std::vector<std::string> tier_sets;  // competitive tier set identifiers, oldest first
  std::string unknown_tier_uuid;       // a tier identifier the tier list does not hold
  std::vector<named> lines;            // skin line names, for bundles

  // The skin index of the weapon's standard skin.
  size_t standard_skin(size_t weapon) const;
};

struct season_entry {
  std::string id;
  std::string name;
  std::string type;  // "episode" or "act"
  std::string start, end;
  bool active = false;
  int episode = 0;  // 1-based episode number; 0 for acts before the first episode
};

struct player_record {
  std::string puuid;
  std::string game_name, game_tag;
  std::string access_token, entitlement_token;
  // Owned identifiers in the order the entitlement service lists them (duplicates kept).
  std::vector<std::string> skin_levels, buddies, sprays, cards, titles, agents;
  std::vector<size_t> owned_skins;     // skin indices with at least one owned level
  std::vector<int> owned_level_count;  // per skin index: levels owned
  size_t card = 0, title = 0;          // equipped, indices into the catalogue lists
  std::vector<size_t> equipped_sprays;
  std::vector<size_t> agent_pool;  // indices into agent_defs(): main agent first
  int account_level = 1;
  int current_tier = 0;
  int current_rr = 0;
  int leaderboard_rank = 0;  // 0: not on the leaderboard
};

// One generated match and the facts the other documents repeat about it.
struct match_summary {
  std::string id;
  std::string queue;
  std::string map_url;
  std::string season_id;
  int64_t start_ms = 0;
  bool won = false;
  int own_rounds = 0, enemy_rounds = 0;
  int tier_before = 0;  // the player's tier before the match (as the match document lists it)
  int tier_after = 0;
  int rr_before = 0, rr_after = 0, rr_earned = 0;  // competitive matches only
};

struct world_params {
  bool small = false;
  int generated_skins = 0;
  int buddies = 0, sprays = 0, cards = 0, titles = 0;
  int leaderboard_players = 0;
  bool gold_player = false;            // the player is Gold 2 and not on the leaderboard
  bool loadout_v3_only = false;        // no v2 loadout file
  bool entitlements_by_types = false;  // typed entitlements in the EntitlementsByTypes form
  bool newest_unrated = false;         // the player's newest match is an unrated one
};

// "{{BASE}}/images/<kind>/<id>.png": the emulator answers every such path with an image.
std::string image_link(std::string_view kind, std::string_view id);

// A JSON value that is the image link, or null when `present` is false.
boost::json::value image_or_null(bool present, std::string_view kind, std::string_view id);

// Writes JSON documents below the world folder.
class world_files {
 public:
  explicit world_files(std::filesystem::path root) : root_(std::move(root)) {}
  // Writes `value` to root/`relative` (parents created). Large documents are written compact,
  // the others indented by 2; both keep UTF-8 as it is. Throws on a failed write.
  void write(std::string_view relative, const boost::json::value& value, bool compact) const;

 private:
  std::filesystem::path root_;
};

}  // namespace emulator::world_gen
