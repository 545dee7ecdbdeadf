#include "export_inventory/snapshot/build_snapshot.h"

#include "common/json.h"
#include "common/local_time.h"
#include "export_inventory/catalogue/skin_catalogue.h"
#include "client/session.h"
#include "client/service_urls.h"
#include "export_inventory/inventory/owned_items.h"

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

  report(progress, "Gleiche Item-IDs mit " + client::catalogue_host() + " ab (Namen, Bilder, Preise)...");
  boost::json::object inventory =
      enrich_items(owned, content_tiers, skin_data, skin_weapons, melee_skin_ids);
  const int64_t inventory_value_vp = total_value_vp(inventory);

  boost::json::object leaderboard;
  leaderboard["eligible"] = false;

  boost::json::object profile;
  profile["rank"] = boost::json::object{};
  profile["rank_history"] = boost::json::array{};
  profile["account_level"] = 0;
  profile["wallet"] = boost::json::object{};
  profile["account_age"] = boost::json::object{};
  profile["leaderboard"] = std::move(leaderboard);
  profile["current_loadout"] = boost::json::object{};
  profile["collection_progress"] = boost::json::object{};
  profile["agent_progress"] = boost::json::object{};
  profile["match_stats"] = boost::json::object{};

  boost::json::object snapshot;
  snapshot["puuid"] = session.puuid();
  snapshot["riot_id"] = session.riot_id();
  snapshot["region"] = region;
  snapshot["inventory"] = std::move(inventory);
  snapshot["total_value_vp"] = inventory_value_vp;
  snapshot["shop"] = boost::json::object{};
  snapshot["battlepass"] = boost::json::object{};
  snapshot["previous_check"] = nullptr;
  snapshot["exported_at"] = common::format_datetime_de(common::to_local_us(common::now_us()));
  snapshot["profile"] = std::move(profile);
  return snapshot;
}

}  // namespace export_inventory
