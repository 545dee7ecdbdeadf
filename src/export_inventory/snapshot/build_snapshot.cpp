#include "export_inventory/snapshot/build_snapshot.h"

#include <iostream>

#include "client/region_message.h"
#include "client/service_urls.h"
#include "client/session.h"
#include "common/json.h"
#include "common/local_time.h"
#include "export_inventory/catalogue/skin_catalogue.h"
#include "export_inventory/inventory/agent_progress.h"
#include "export_inventory/inventory/collection_progress.h"
#include "export_inventory/inventory/loadout.h"
#include "export_inventory/inventory/loadout_catalogues.h"
#include "export_inventory/inventory/owned_items.h"
#include "export_inventory/inventory/store_front.h"
#include "export_inventory/inventory/wallet.h"
#include "export_inventory/match_stats/match_stats.h"
#include "export_inventory/ranking/account_level.h"
#include "export_inventory/ranking/check_history.h"
#include "export_inventory/ranking/rank.h"
#include "export_inventory/ranking/seasons.h"
#include "export_inventory/snapshot/english_names.h"
#include "export_inventory/snapshot/image_embedding.h"
#include "export_inventory/snapshot/saved_snapshots.h"

namespace export_inventory {

using common::report;

boost::json::object build_snapshot(std::string_view region, const progress_callback& progress) {
  const client::session session = client::start_session(region, progress);

  report(progress, "Frage Inventar bei Riot ab...");
  // The first player-data read: a 404 there means the account lives on another shard.
  boost::json::object owned = get_owned_items(session, [&session](const common::RequestError& e) {
    client::throw_if_wrong_region(e, session);
  });

  report(progress, "Lade Rarität-Stufen (fuer Preisberechnung)...");
  content_tier_map content_tiers = get_content_tiers();

  report(progress, "Lade Basis-Skin-Daten (Ersatzbilder + korrekte Rarität)...");
  skin_data_map skin_data = get_skin_data_map();
  skin_weapon_map skin_weapons = get_skin_weapon_map();
  melee_skin_set melee_skin_ids = get_melee_skin_ids();

  report(progress,
         "Gleiche Item-IDs mit " + client::catalogue_host() + " ab (Namen, Bilder, Preise)...");
  boost::json::object inventory =
      enrich_items(owned, content_tiers, skin_data, skin_weapons, melee_skin_ids);
  const int64_t inventory_value_vp = total_value_vp(inventory);

  namespace json = boost::json;

  // Rank, account level, wallet and account age.
  report(progress, "Lese Rang, Account-Level und Guthaben aus...");
  const tier_sets tier_names = get_competitive_tier_sets();
  json::object rank = get_rank_info(session, tier_names);
  json::array rank_history = get_rank_history(session, tier_names, 20);
  const int64_t account_level = get_account_level(session);
  json::object wallet = get_wallet(session);
  json::object account_age = get_account_age_estimate(session);

  // The leaderboard is searched only for Immortal and Radiant players. The catalogue writes the
  // tier names in capitals ("IMMORTAL 2"), so the test ignores letter case.
  json::object leaderboard;
  leaderboard["eligible"] = false;
  const std::string current_rank = common::get_string(rank, "current");
  if (is_leaderboard_tier(current_rank)) {
    report(progress, "Suche Leaderboard-Platzierung...");
    // Tier number and rating may be null; the search copes without them.
    auto rank_number = [&rank](std::string_view key) -> std::optional<int64_t> {
      const json::value* field = common::find_field(rank, key);
      return field != nullptr ? common::to_int(*field) : std::nullopt;
    };
    leaderboard = get_leaderboard_position(session, current_rank, rank_number("current_tier_num"),
                                           rank_number("current_rr"));
  }

  // Battle pass.
  report(progress, "Lese Battle-Pass-Fortschritt aus...");
  json::object battlepass = get_battlepass_progress(session);

  // The equipped loadout, named from the German lists that the shop reads too.
  report(progress, "Lese aktuelles Setup (ausgeruestete Skins) aus...");
  loadout_catalogues catalogues = get_loadout_catalogues();
  json::object current_loadout =
      get_current_loadout(session, catalogues.skin_levels, skin_data, catalogues.cards,
                          catalogues.titles, catalogues.sprays, catalogues.gear);

  // Today's shop and the Night Market.
  report(progress, "Lese aktuellen Shop aus...");
  json::object shop = get_daily_shop(session, catalogues.skin_levels, skin_data, content_tiers,
                                     skin_weapons, melee_skin_ids);

  // Collection and agent progress.
  report(progress, "Berechne Sammlungs-Fortschritt...");
  json::object collection_progress = get_collection_progress(inventory, content_tiers);
  const json::array owned_agent_ids = get_owned_agent_ids(session);
  json::object agent_progress = get_agent_progress(owned_agent_ids);

  // Statistics of the last competitive matches.
  report(progress, "Werte die letzten 20 Ranked-Matches aus... das kann einen Moment dauern.");
  json::object match_stats = get_match_stats(session, MATCH_STATS_LIMIT);

  // The comparison with the previous check.
  report(progress, "Vergleiche mit deinem letzten Check...");
  json::array current_skin_ids;
  for (const json::value& item : common::get_array(inventory, "skin_levels")) {
    if (const json::value* id = common::find_field(item, "id")) current_skin_ids.push_back(*id);
  }
  // A failed rank read leaves the record without `current`: the check then counts as unranked.
  const json::value* rank_name = rank.if_contains("current");
  json::value previous_check = get_previous_check_comparison(
      current_skin_ids,
      rank_name != nullptr && rank_name->is_string() ? std::string_view(rank_name->get_string())
                                                     : std::string_view(UNRANKED_NAME),
      account_level, session.puuid(), inventory_value_vp);

  json::object profile;
  profile["rank"] = std::move(rank);
  profile["rank_history"] = std::move(rank_history);
  profile["account_level"] = account_level;
  profile["wallet"] = std::move(wallet);
  profile["account_age"] = std::move(account_age);
  profile["leaderboard"] = std::move(leaderboard);
  profile["current_loadout"] = std::move(current_loadout);
  profile["collection_progress"] = std::move(collection_progress);
  profile["agent_progress"] = std::move(agent_progress);
  profile["match_stats"] = std::move(match_stats);

  json::object snapshot;
  snapshot["puuid"] = session.puuid();
  snapshot["riot_id"] = session.riot_id();
  snapshot["region"] = region;
  snapshot["inventory"] = std::move(inventory);
  snapshot["total_value_vp"] = inventory_value_vp;
  snapshot["shop"] = std::move(shop);
  snapshot["battlepass"] = std::move(battlepass);
  snapshot["previous_check"] = std::move(previous_check);
  snapshot["exported_at"] = common::format_datetime_de(common::to_local_us(common::now_us()));
  snapshot["profile"] = std::move(profile);

  // English names, then every image link embedded.
  try {
    _attach_name_en(snapshot, _build_en_names());
  } catch (...) {
    // The English names only add to the snapshot; it goes on with those attached so far.
  }
  report(progress, "Bereite Bilder vor (einmalig laden, danach dauerhaft lokal gespeichert)...");
  json::object finished = embed_images_as_data_uris(std::move(snapshot), progress);
  // The locker the pages can show while the Riot Client is not running; a snapshot that cannot
  // be kept is only a warning, never a failed export.
  save_snapshot(finished, std::cout);
  return finished;
}

}  // namespace export_inventory
