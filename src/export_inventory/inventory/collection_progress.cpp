/*
 * Compares the player's skins of the sold rarities with the number of such skins in the catalogue.
 * Both counts are filtered by the same tier names but reach them differently: the total resolves
 * each skin's tier uuid through the tier map, the owned count reads the name already stored in the
 * enriched inventory. The inventory must therefore be enriched before this runs.
 */
#include "export_inventory/inventory/collection_progress.h"

#include <algorithm>
#include <boost/json/array.hpp>
#include <cstdint>
#include <exception>
#include <string>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/json.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// Exact comparison with the English names, so tier names in another language would match nothing.
bool is_paid_tier(std::string_view tier_name) {
  return std::find(PAID_TIERS.begin(), PAID_TIERS.end(), tier_name) != PAID_TIERS.end();
}

}  // namespace

json::object collection_progress_from(const json::value& skins_answer,
                                      const json::object& inventory,
                                      const content_tier_map& content_tiers) {
  int64_t total = 0;
  for (const json::value& skin : common::require_array(skins_answer, "data")) {
    const json::value* tier_uuid = common::find_field(skin, "contentTierUuid");
    // Absent, null, non-text and empty rarities are skipped instead of failing the whole count.
    if (tier_uuid == nullptr || !tier_uuid->is_string() || tier_uuid->get_string().empty()) {
      continue;
    }
    const auto tier = content_tiers.find(std::string_view(tier_uuid->get_string()));
    // A uuid missing from the map is not counted, so an empty map makes the total 0.
    if (tier != content_tiers.end() && is_paid_tier(tier->second.name)) ++total;
  }

  int64_t owned = 0;
  // Only this category is read; other items of a paid tier do not count.
  for (const json::value& item : common::get_array(inventory, "skin_levels")) {
    const json::value* tier = common::find_field(item, "tier");
    if (tier != nullptr && tier->is_string() && is_paid_tier(tier->get_string())) ++owned;
  }

  json::object progress;
  progress["owned"] = owned;
  progress["total"] = total;
  return progress;
}

json::object get_collection_progress(const json::object& enriched,
                                     const content_tier_map& content_tiers) {
  // The figure only enriches the profile.
  try {
    const json::value skins = client::_cached_get_json(
        client::catalogue_url(std::string("/v1/weapons/skins?language=") + client::LANG),
        std::string("skin_data_") + client::LANG);
    return collection_progress_from(skins, enriched, content_tiers);
  } catch (const std::exception&) {
    // Empty rather than zeros, so a failed read does not look like an empty collection.
    return {};
  }
}

}  // namespace export_inventory
