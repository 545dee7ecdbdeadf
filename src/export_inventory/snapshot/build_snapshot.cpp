#include "export_inventory/snapshot/build_snapshot.h"

#include "client/region_message.h"
#include "client/service_urls.h"
#include "client/session.h"
#include "common/json.h"
#include "common/local_time.h"
#include "common/output_line.h"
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
namespace json = boost::json;

namespace {

// The shared content's season list, and the reads of it every export makes: the account age's
// two episodes and the battle pass's act (the leaderboard search adds one).
constexpr std::string_view CONTENT_PATH = "/content-service/v3/content";
constexpr int CONTENT_READS = 3;
// Entries of the rank history.
constexpr int64_t RANK_HISTORY_LIMIT = 20;

// Starts every read that needs nothing but the session, each as its reader will send it; the
// stages below take the answers in their own order. The paths must stay those of the readers:
// one that differs is only read twice, never wrongly.
void start_independent_reads(const client::session& session) {
  const std::string puuid = client::path_segment(session.puuid());
  for (const item_type& type : ITEM_TYPES) {
    session.read_ahead_pd("/store/v1/entitlements/" + puuid + "/" + std::string(type.type_id), 10);
  }
  session.read_ahead_pd("/mmr/v1/players/" + puuid);  // the rank
  session.read_ahead_pd("/mmr/v1/players/" + puuid + "/competitiveupdates?startIndex=0&endIndex=" +
                        std::to_string(RANK_HISTORY_LIMIT) + "&queue=competitive");
  session.read_ahead_pd("/account-xp/v1/players/" + puuid);
  session.read_ahead_pd("/store/v1/wallet/" + puuid);
  session.read_ahead_pd("/mmr/v1/players/" + puuid);  // the account age
  for (int i = 0; i < CONTENT_READS; ++i) session.read_ahead_shared(CONTENT_PATH);
  session.read_ahead_pd("/contracts/v1/contracts/" + puuid);
  session.read_ahead_pd("/personalization/v2/players/" + puuid + "/playerloadout");
  session.read_ahead_pd_post("/store/v3/storefront/" + puuid, "{}");
  session.read_ahead_pd("/store/v1/entitlements/" + puuid + "/" +
                        client::path_segment(AGENT_ITEM_TYPE));
  start_match_stats_reads(session, MATCH_STATS_LIMIT);
}

// The catalogue lists whose files are not fresh (a first export, a day later) are fetched
// alongside.
void start_catalogue_reads(const client::session& session) {
  const std::string de = std::string("?language=") + client::LANG;
  const std::pair<std::string, std::string> lists[] = {
      {"/v1/contenttiers", "content_tiers"},
      {"/v1/weapons/skins" + de, std::string("skin_data_") + client::LANG},
      {"/v1/weapons" + de, std::string("weapons_") + client::LANG},
      {"/v1/weapons", "weapons_en"},
      {"/v1/competitivetiers", "competitive_tiers"},
      {"/v1/seasons/competitive", "competitive_seasons"},
      {"/v1/maps" + de, std::string("maps_") + client::LANG},
      {"/v1/agents?isPlayableCharacter=true", "agents_en"},
      {"/v1/agents" + de + "&isPlayableCharacter=true", std::string("agents_") + client::LANG},
      {"/v1/gear" + de, std::string("gear_") + client::LANG},
  };
  for (const auto& [path, cache_key] : lists) {
    session.read_ahead_catalogue(client::catalogue_url(path), cache_key);
  }
  for (const item_type& type : ITEM_TYPES) {
    session.read_ahead_catalogue(
        client::catalogue_url(std::string(type.catalogue_path) + "?language=" + client::LANG),
        catalogue_cache_key(type));
  }
  session.read_ahead_catalogue(
      client::catalogue_url(std::string("/v1/contracts?language=") + client::LANG),
      std::string("contracts_") + client::LANG);
  for (std::string_view path : ENGLISH_NAME_PATHS) {
    session.read_ahead_catalogue(client::catalogue_url(path), english_names_cache_key(path));
  }
}

struct inventory_part {
  json::object inventory;
  int64_t value_vp = 0;
  content_tier_map content_tiers;
  skin_data_map skin_data;
  skin_weapon_map skin_weapons;
  melee_skin_set melee_skin_ids;
};

inventory_part read_inventory(const client::session& session, const progress_callback& progress) {
  report(progress, "Frage Inventar bei Riot ab...");
  // The first player-data read: a 404 there means the account lives on another shard.
  json::object owned = get_owned_items(session, [&session](const common::RequestError& e) {
    client::throw_if_wrong_region(e, session);
  });

  inventory_part part;
  report(progress, "Lade Rarität-Stufen (fuer Preisberechnung)...");
  part.content_tiers = get_content_tiers();

  report(progress, "Lade Basis-Skin-Daten (Ersatzbilder + korrekte Rarität)...");
  part.skin_data = get_skin_data_map();
  part.skin_weapons = get_skin_weapon_map();
  part.melee_skin_ids = get_melee_skin_ids();

  report(progress,
         "Gleiche Item-IDs mit " + client::catalogue_host() + " ab (Namen, Bilder, Preise)...");
  part.inventory = enrich_items(owned, part.content_tiers, part.skin_data, part.skin_weapons,
                                part.melee_skin_ids);
  part.value_vp = total_value_vp(part.inventory);
  return part;
}

// The leaderboard is searched only for Immortal and Radiant players. The catalogue writes the
// tier names in capitals ("IMMORTAL 2"), so the test ignores letter case.
json::object read_leaderboard(const client::session& session, const json::object& rank,
                              const progress_callback& progress) {
  json::object leaderboard;
  leaderboard["eligible"] = false;
  const std::string current_rank = common::get_string(rank, "current");
  if (!is_leaderboard_tier(current_rank)) return leaderboard;
  // The search reads the season list once more: the battle pass then finds its own read started.
  session.read_ahead_shared(CONTENT_PATH);
  report(progress, "Suche Leaderboard-Platzierung...");
  // Tier number and rating may be null; the search copes without them.
  auto rank_number = [&rank](std::string_view key) -> std::optional<int64_t> {
    const json::value* field = common::find_field(rank, key);
    return field != nullptr ? common::to_int(*field) : std::nullopt;
  };
  return get_leaderboard_position(session, current_rank, rank_number("current_tier_num"),
                                  rank_number("current_rr"));
}

// Rank, account level, wallet, account age and the leaderboard: the profile's first keys.
json::object read_rank_and_wallet(const client::session& session,
                                  const progress_callback& progress) {
  report(progress, "Lese Rang, Account-Level und Guthaben aus...");
  const tier_sets tier_names = get_competitive_tier_sets();
  json::object profile;
  json::object rank = get_rank_info(session, tier_names);
  profile["rank_history"] = get_rank_history(session, tier_names, RANK_HISTORY_LIMIT);
  profile["account_level"] = get_account_level(session);
  profile["wallet"] = get_wallet(session);
  profile["account_age"] = get_account_age_estimate(session);
  profile["leaderboard"] = read_leaderboard(session, rank, progress);
  profile["rank"] = std::move(rank);
  return profile;
}

// The comparison with the previous check.
json::value compare_with_previous(const client::session& session, const inventory_part& part,
                                  const json::object& profile, const progress_callback& progress) {
  report(progress, "Vergleiche mit deinem letzten Check...");
  json::array current_skin_ids;
  for (const json::value& item : common::get_array(part.inventory, "skin_levels")) {
    if (const json::value* id = common::find_field(item, "id")) current_skin_ids.push_back(*id);
  }
  // A failed rank read leaves the record without `current`: the check then counts as unranked.
  const json::value* rank_name = profile.at("rank").get_object().if_contains("current");
  return get_previous_check_comparison(
      current_skin_ids,
      rank_name != nullptr && rank_name->is_string() ? std::string_view(rank_name->get_string())
                                                     : std::string_view(UNRANKED_NAME),
      profile.at("account_level").to_number<int64_t>(), session.puuid(), part.value_vp);
}

// The profile's keys in their fixed order.
json::object ordered_profile(json::object& read) {
  json::object profile;
  for (const char* key :
       {"rank", "rank_history", "account_level", "wallet", "account_age", "leaderboard",
        "current_loadout", "collection_progress", "agent_progress", "match_stats"}) {
    profile[key] = std::move(read.at(key));
  }
  return profile;
}

// English names, then every image link embedded; the finished snapshot is kept on disk.
json::object finish_snapshot(json::object snapshot, const progress_callback& progress) {
  try {
    _attach_name_en(snapshot, _build_en_names());
  } catch (...) {
    // The English names only add to the snapshot; it goes on with those attached so far.
  }
  report(progress, "Bereite Bilder vor (einmalig laden, danach dauerhaft lokal gespeichert)...");
  json::object finished = embed_images_as_data_uris(std::move(snapshot), progress);
  // The locker the pages can show while the Riot Client is not running; a snapshot that cannot
  // be kept is only a warning, never a failed export.
  save_snapshot(finished, common::print_line);
  return finished;
}

}  // namespace

boost::json::object build_snapshot(std::string_view region, const progress_callback& progress) {
  const client::session session = client::start_session(region, progress);
  // The catalogue first: its lists are what the first stages wait for when they are not fresh.
  start_catalogue_reads(session);
  start_independent_reads(session);
  const auto catalogue_ahead = session.read_ahead_scope();

  inventory_part part = read_inventory(session, progress);
  json::object profile = read_rank_and_wallet(session, progress);

  report(progress, "Lese Battle-Pass-Fortschritt aus...");
  json::object battlepass = get_battlepass_progress(session);

  // The equipped loadout, named from the German lists that the shop reads too.
  report(progress, "Lese aktuelles Setup (ausgeruestete Skins) aus...");
  loadout_catalogues catalogues = get_loadout_catalogues();
  profile["current_loadout"] =
      get_current_loadout(session, catalogues.skin_levels, part.skin_data, catalogues.cards,
                          catalogues.titles, catalogues.sprays, catalogues.gear);

  report(progress, "Lese aktuellen Shop aus...");
  json::object shop = get_daily_shop(session, catalogues.skin_levels, part.skin_data,
                                     part.content_tiers, part.skin_weapons, part.melee_skin_ids);

  report(progress, "Berechne Sammlungs-Fortschritt...");
  profile["collection_progress"] = get_collection_progress(part.inventory, part.content_tiers);
  profile["agent_progress"] = get_agent_progress(get_owned_agent_ids(session));

  report(progress, "Werte die letzten 20 Ranked-Matches aus... das kann einen Moment dauern.");
  profile["match_stats"] = get_match_stats(session, MATCH_STATS_LIMIT);

  json::value previous_check = compare_with_previous(session, part, profile, progress);

  json::object snapshot;
  snapshot["puuid"] = session.puuid();
  snapshot["riot_id"] = session.riot_id();
  snapshot["region"] = region;
  snapshot["inventory"] = std::move(part.inventory);
  snapshot["total_value_vp"] = part.value_vp;
  snapshot["shop"] = std::move(shop);
  snapshot["battlepass"] = std::move(battlepass);
  snapshot["previous_check"] = std::move(previous_check);
  snapshot["exported_at"] = common::format_datetime_de(common::to_local_us(common::now_us()));
  snapshot["profile"] = ordered_profile(profile);
  return finish_snapshot(std::move(snapshot), progress);
}

}  // namespace export_inventory
