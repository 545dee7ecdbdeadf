// libFuzzer target: the pure readers of service answers (the `*_from(answer)` pieces of the
// catalogue, inventory, store, wallet, loadout, ranking, battle pass, English names, and the
// running game's session of the local API). The
// first byte picks the reader, the second is a small parameter (category, episode, tier), the
// rest is parsed as JSON and given to the reader as the service's answer. Readers that take
// lookups get small fixed catalogues whose ids the seeds use.
//
// Each reader may only fail as its header says: the ones documented to refuse a shape throw
// std::runtime_error, the others never throw. Every record a reader returns must be writable as
// JSON that parses again. Any other exception, a crash or a sanitizer report is a finding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "client/local_session.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "export_inventory/catalogue/game_catalogues.h"
#include "export_inventory/catalogue/skin_catalogue.h"
#include "export_inventory/inventory/agent_progress.h"
#include "export_inventory/inventory/collection_progress.h"
#include "export_inventory/inventory/loadout.h"
#include "export_inventory/inventory/loadout_catalogues.h"
#include "export_inventory/inventory/owned_items.h"
#include "export_inventory/inventory/store_front.h"
#include "export_inventory/inventory/wallet.h"
#include "export_inventory/match_stats/heatmaps.h"
#include "export_inventory/ranking/account_level.h"
#include "export_inventory/ranking/rank.h"
#include "export_inventory/ranking/seasons.h"
#include "export_inventory/snapshot/english_names.h"

namespace {

namespace json = boost::json;
using namespace export_inventory;

// The fixed catalogues (German lists as the snapshot reads them).
constexpr std::string_view TIERS_ANSWER =
    R"({"data": [{"uuid": "tier-premium", "displayName": "Premium Edition",
                  "displayIcon": "https://media.example/tiers/premium.png"},
                 {"uuid": "tier-select", "displayName": "Select Edition", "displayIcon": null}]})";
constexpr std::string_view SKINS_ANSWER =
    R"({"data": [{"uuid": "skin-prime", "displayName": "Prime Vandal",
                  "contentTierUuid": "tier-premium",
                  "displayIcon": "https://media.example/skins/prime.png",
                  "levels": [{"uuid": "level-prime-1", "displayIcon": null},
                             {"uuid": "level-prime-2"}],
                  "chromas": [{"uuid": "chroma-prime-1",
                               "fullRender": "https://media.example/chromas/prime.png"}]},
                 {"uuid": "skin-knife", "displayName": "Melee", "contentTierUuid": "tier-select",
                  "levels": [{"uuid": "level-knife-1"}]}]})";
constexpr std::string_view WEAPONS_ANSWER =
    R"({"data": [{"uuid": "weapon-vandal", "displayName": "Vandal",
                  "skins": [{"levels": [{"uuid": "level-prime-1"}, {"uuid": "level-prime-2"}],
                             "chromas": [{"uuid": "chroma-prime-1"}]}]},
                 {"uuid": "weapon-melee", "displayName": "Melee",
                  "skins": [{"levels": [{"uuid": "level-knife-1"}]}]}]})";
constexpr std::string_view SKIN_LEVELS_ANSWER =
    R"j({"data": [{"uuid": "level-prime-1", "displayName": "Prime Vandal",
                  "displayIcon": "https://media.example/levels/prime-1.png"},
                 {"uuid": "level-prime-2", "displayName": "Prime Vandal Level 2"},
                 {"uuid": "level-knife-1", "displayName": "Klinge (Level 1)"}]})j";
constexpr std::string_view CARDS_ANSWER =
    R"({"data": [{"uuid": "card-1", "displayName": "Karte",
                  "largeArt": "https://media.example/cards/1.png"}]})";
constexpr std::string_view TITLES_ANSWER =
    R"({"data": [{"uuid": "title-1", "displayName": "Titel", "titleText": "Der Titel"}]})";
constexpr std::string_view SPRAYS_ANSWER =
    R"({"data": [{"uuid": "spray-1", "displayName": "Spray",
                  "displayIcon": "https://media.example/sprays/1.png"}]})";
constexpr std::string_view COMPETITIVE_TIERS_ANSWER =
    R"({"data": [{"tiers": [{"tier": 0, "tierName": "UNRANKED"},
                            {"tier": 12, "tierName": "GOLD 1",
                             "largeIcon": "https://media.example/ranks/12.png"},
                            {"tier": 24, "tierName": "IMMORTAL 1", "smallIcon": "s.png"},
                            {"tier": 27, "tierName": "RADIANT"}]}]})";
// An early set and the act list naming it.
constexpr std::string_view EPISODE_TIERS_ANSWER =
    R"({"data": [{"uuid": "set-1", "tiers": [{"tier": 21, "tierName": "IMMORTAL 1"},
                                             {"tier": 24, "tierName": "RADIANT"}]},
                 {"uuid": "set-5", "tiers": [{"tier": 24, "tierName": "IMMORTAL 1"},
                                             {"tier": 27, "tierName": "RADIANT"}]}]})";
constexpr std::string_view ACT_SETS_ANSWER =
    R"({"data": [{"seasonUuid": "act-1", "competitiveTiersUuid": "set-1"},
                 {"seasonUuid": "act-9", "competitiveTiersUuid": "set-5"}]})";

tier_sets episode_sets() {
  const json::value acts = common::parse_json(ACT_SETS_ANSWER);
  return tier_sets_from(common::parse_json(EPISODE_TIERS_ANSWER), &acts);
}

struct fixtures {
  content_tier_map content_tiers = content_tiers_from(common::parse_json(TIERS_ANSWER));
  skin_data_map skin_data = skin_data_map_from(common::parse_json(SKINS_ANSWER));
  skin_weapon_map skin_weapons = skin_weapon_map_from(common::parse_json(WEAPONS_ANSWER));
  melee_skin_set melee_ids = melee_skin_ids_from(common::parse_json(WEAPONS_ANSWER));
  json::object skin_levels = entries_by_uuid_from(common::parse_json(SKIN_LEVELS_ANSWER));
  json::object cards = entries_by_uuid_from(common::parse_json(CARDS_ANSWER));
  json::object titles = entries_by_uuid_from(common::parse_json(TITLES_ANSWER));
  json::object sprays = entries_by_uuid_from(common::parse_json(SPRAYS_ANSWER));
  tier_table tiers = competitive_tier_names_from(common::parse_json(COMPETITIVE_TIERS_ANSWER));
  tier_sets sets = episode_sets();
  json::array owned_ids{"level-prime-1", "level-prime-2", "chroma-prime-1",
                        "level-knife-1", "unknown-id",    17};
};

// Built on the first call and then shared as const, so one input cannot change the catalogues for
// the next.
const fixtures& fixed() {
  static const fixtures f;
  return f;
}

// A record must be JSON the pages can parse.
void check_record(const json::value& record) {
  // Only the ability to parse is checked; the value read back is not compared with the record. An
  // exception from the writer is not caught either and ends the run.
  if (!common::try_parse_json(common::to_json_compact(record))) __builtin_trap();
}

// Readers documented to throw std::runtime_error on an answer of another shape.
template <typename F>
void refusing(F&& read) {
  // A refusal abandons the rest of the callable, so readers that should each see the answer need a
  // call of their own. Other exception types, such as std::out_of_range, pass through and stop the
  // fuzzer.
  try {
    read();
  } catch (const std::runtime_error&) {
  }
}

void run(unsigned reader, unsigned param, json::value& answer) {
  const fixtures& f = fixed();
  switch (reader) {
    case 0:
      refusing([&] { (void)content_tiers_from(answer); });
      break;
    case 1:
      refusing([&] { (void)skin_data_map_from(answer); });
      break;
    case 2:
      refusing([&] { (void)skin_weapon_map_from(answer); });
      refusing([&] { (void)melee_skin_ids_from(answer); });
      break;
    case 3:
      refusing([&] { (void)weapon_catalog_from(answer); });
      refusing([&] { (void)agent_catalog_from(answer); });
      refusing([&] { (void)map_catalog_from(answer); });
      break;
    case 4:
      refusing([&] {
        const calibration_catalog calibration = map_calibration_catalog_from(answer);
        (void)calibration_diagnostics(calibration);
      });
      break;
    case 5:
      refusing([&] {
        // Either form; the type asked for is one the seeds use, or another.
        const json::array ids = entitlement_item_ids(
            answer, param % 2 == 0 ? ITEM_TYPES[0].type_id : std::string_view("other-type"));
        check_record(enrich_category_from(0, ids, common::parse_json(SKIN_LEVELS_ANSWER),
                                          f.content_tiers, f.skin_data, f.skin_weapons,
                                          f.melee_ids));
      });
      break;
    case 6:
      refusing([&] {
        check_record(enrich_category_from(param % ITEM_TYPES.size(), f.owned_ids, answer,
                                          f.content_tiers, f.skin_data, f.skin_weapons,
                                          f.melee_ids));
      });
      break;
    case 7: {
      const store_lookups lookups{f.skin_levels, f.skin_data, f.content_tiers, f.melee_ids};
      check_record(daily_shop_from(answer, lookups));
      break;
    }
    case 8:
      check_record(wallet_from(answer));
      break;
    case 9:
      check_record(
          current_loadout_from(answer, f.skin_levels, f.skin_data, f.cards, f.titles, f.sprays));
      break;
    case 10:
      refusing([&] { check_record(agent_progress_from(answer, f.owned_ids)); });
      break;
    case 11: {
      json::object inventory;
      if (answer.is_object()) inventory = answer.get_object();
      refusing([&] {
        check_record(
            collection_progress_from(common::parse_json(SKINS_ANSWER), inventory, f.content_tiers));
      });
      refusing(
          [&] { check_record(collection_progress_from(answer, json::object{}, f.content_tiers)); });
      break;
    }
    case 12:
      refusing([&] {
        const tier_table tiers = competitive_tier_names_from(answer);
        for (const auto& [num, tier] : tiers) (void)estimate_percentile(num);
      });
      break;
    case 13: {
      refusing([&] { check_record(rank_info_from(answer, f.tiers)); });
      // With the act sets, and a current act (or none) when the update leaves it open.
      const act_lookup act = [param]() -> std::optional<std::string> {
        if (param % 3 == 0) return std::nullopt;
        return param % 3 == 1 ? "act-1" : "act-9";
      };
      refusing([&] { check_record(rank_info_from(answer, f.sets, act)); });
      break;
    }
    case 14:
      refusing([&] { check_record(rank_history_from(answer, f.tiers)); });
      refusing([&] { check_record(rank_history_from(answer, f.sets)); });
      break;
    case 15: {
      season_id_set first, second;
      refusing([&] { first = episode_season_ids_from(answer, 1); });
      refusing([&] { second = episode_season_ids_from(answer, 1 + param % 4); });
      (void)current_act_id_from(answer);
      refusing(
          [&] { check_record(account_age_from(played_season_ids_from(answer), first, second)); });
      break;
    }
    case 16: {
      // The probe and every page are the same answer; a page may also fail.
      const std::optional<int64_t> tier =
          param % 3 == 0 ? std::nullopt : std::optional<int64_t>(param % 30);
      (void)leaderboard_start_index(answer, tier);
      const leaderboard_page_reader read_page = [&](int64_t start) -> json::value {
        if (start > 400 && param % 2 == 1) throw std::runtime_error("Seite fehlt");
        return answer;
      };
      check_record(
          leaderboard_position_from(answer, read_page, "player-1", tier,
                                    param % 5 == 0 ? std::nullopt : std::optional<int64_t>(param)));
      break;
    }
    case 17:
      refusing([&] { (void)account_level_from(answer); });
      break;
    case 18: {
      // The answer stands for the contracts and for the catalogue's contract list at once.
      const std::optional<std::string> act =
          param % 2 == 0 ? std::optional<std::string>("act-9") : std::nullopt;
      const std::optional<std::string> pass = battle_pass_definition_id(answer, act);
      for (const json::value& entry : common::get_array(answer, "data")) {
        if (auto schedule = contract_schedule_from(entry)) check_record(*schedule);
      }
      std::optional<chosen_contract> contract;
      refusing([&] { contract = choose_contract(answer, pass); });
      if (contract) {
        check_record(battlepass_from(*contract, &answer));
        check_record(battlepass_from(*contract, nullptr));
      }
      break;
    }
    case 19: {
      english_name_map names;
      refusing([&] { add_english_names_from(answer, names); });
      break;
    }
    case 20: {
      // entries_by_uuid_from moves the entries out of its argument.
      refusing([&] { check_record(entries_by_uuid_from(json::value(answer))); });
      break;
    }
    case 21: {
      refusing([&] {
        const tier_sets sets = tier_sets_from(answer, &answer);
        for (const auto& [act, set] : sets.act_set) {
          const tier_table& table = sets.for_act(act);
          for (const auto& [num, tier] : table) (void)sets.position(table, num);
        }
      });
      break;
    }
    case 22: {
      const client::external_session session = client::external_session_from(answer);
      if (session.version && !client::is_client_version(*session.version)) __builtin_trap();
      if (session.region) {
        if (session.region->empty()) __builtin_trap();
        for (char c : *session.region)
          if (c < 'a' || c > 'z') __builtin_trap();
      }
      break;
    }
    default:
      break;
  }
}

constexpr unsigned READER_COUNT = 23;

}  // namespace

// Building the fixtures here makes a broken one fail at start-up, before any input could be blamed
// for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)fixed();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both leading bytes must exist; with fewer, size - 2 below would wrap round to a huge length.
  if (size < 2) return 0;
  // Byte 47, for example, selects reader 5, since 47 = 2 * 21 + 5.
  const unsigned reader = data[0] % READER_COUNT;
  const unsigned param = data[1];
  std::optional<json::value> answer =
      common::try_parse_json(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  if (!answer) return 0;
  run(reader, param, *answer);
  return 0;
}
