#include "export_inventory/snapshot/build_snapshot.h"

#include "client/service_urls.h"
#include "client/session.h"
#include "common/json.h"
#include "common/local_time.h"
#include "export_inventory/catalogue/skin_catalogue.h"
#include "export_inventory/inventory/owned_items.h"
#include "export_inventory/match_stats/match_stats.h"

namespace export_inventory {

using common::report;

boost::json::object build_snapshot(std::string_view region, const progress_callback& progress) {
  const client::session session = client::start_session(region, progress);

  report(progress, "Frage Inventar bei Riot ab...");
  boost::json::object owned = get_owned_items(session);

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
  json::object rank;
  json::array rank_history;
  int64_t account_level = 0;
  json::object wallet;
  json::object account_age;

  // The leaderboard is searched only for Immortal and Radiant players.
  json::object leaderboard;
  leaderboard["eligible"] = false;

  // Battle pass.
  json::object battlepass;

  // Loadout, shop, collection and agent progress.
  json::object current_loadout;
  json::object shop;
  json::object collection_progress;
  json::object agent_progress;

  // Statistics of the last competitive matches.
  report(progress, "Werte die letzten 20 Ranked-Matches aus... das kann einen Moment dauern.");
  json::object match_stats = get_match_stats(session, MATCH_STATS_LIMIT);

  // The comparison with the previous check.
  json::value previous_check = nullptr;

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
  return snapshot;
}

}  // namespace export_inventory
