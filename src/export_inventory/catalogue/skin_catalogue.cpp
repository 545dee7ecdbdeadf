#include "export_inventory/catalogue/skin_catalogue.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/text.h"
#include "export_inventory/client/response_cache.h"
#include "export_inventory/client/service_urls.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// The member as text when it is one; nullopt when it is absent, null or of another type.
std::optional<std::string_view> text_member(const json::value& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr || !field->is_string()) return std::nullopt;
  return std::string_view(field->get_string());
}

std::optional<std::string_view> non_empty_text(const json::value& v, std::string_view key) {
  auto text = text_member(v, key);
  if (text && text->empty()) return std::nullopt;
  return text;
}

// `levels` and `chromas` may be absent or null; get_array gives an empty array for both.
const json::array& list_member(const json::value& v, std::string_view key) {
  return common::get_array(v, key);
}

// One skin with its level and chroma lists, each looked up once: the lists are large and member
// lookups are the bulk of the work here.
struct skin_lists {
  const json::value* skin;
  const json::array* levels;
  const json::array* chromas;
};

// Appends the skins of `skins` to `out`; returns the number of their levels and chromas.
std::size_t gather_skins(const json::array& skins, std::vector<skin_lists>& out) {
  std::size_t entries = 0;
  for (const json::value& skin : skins) {
    const json::array& levels = list_member(skin, "levels");
    const json::array& chromas = list_member(skin, "chromas");
    out.push_back({&skin, &levels, &chromas});
    entries += levels.size() + chromas.size();
  }
  return entries;
}

std::optional<std::string> base_icon(const skin_lists& s) {
  if (!s.chromas->empty()) {
    const json::value& first = s.chromas->front();
    if (auto icon = non_empty_text(first, "displayIcon")) return std::string(*icon);
    if (auto icon = non_empty_text(first, "fullRender")) return std::string(*icon);
  }
  auto own = text_member(*s.skin, "displayIcon");
  if (own && !own->empty()) return std::string(*own);
  for (const json::value& level : *s.levels) {
    if (auto icon = non_empty_text(level, "displayIcon")) return std::string(*icon);
  }
  // Nothing usable: an empty own icon stays the empty text, anything else is no icon.
  if (own) return std::string();
  return std::nullopt;
}

// Calls `visit(uuid)` for every level and then every chroma of the skin whose uuid is a non-empty
// text; the others are skipped.
template <typename Visit>
void for_each_weapon_skin_id(const skin_lists& s, Visit&& visit) {
  for (const json::array* list : {s.levels, s.chromas}) {
    for (const json::value& entry : *list) {
      if (auto uuid = non_empty_text(entry, "uuid")) visit(*uuid);
    }
  }
}

std::string catalogue_list_url(std::string_view path) {
  return catalogue_url(std::string(path) + "?language=" + LANG);
}

}  // namespace

content_tier_map content_tiers_from(const json::value& answer) {
  const json::array& data = common::require_array(answer, "data");
  content_tier_map tiers;
  tiers.reserve(data.size());
  for (const json::value& tier : data) {
    content_tier entry{common::require_string(tier, "displayName"), std::nullopt};
    if (auto icon = text_member(tier, "displayIcon")) entry.icon = std::string(*icon);
    tiers.insert_or_assign(common::require_string(tier, "uuid"), std::move(entry));
  }
  return tiers;
}

skin_data_map skin_data_map_from(const json::value& answer) {
  const json::array& data = common::require_array(answer, "data");
  std::vector<skin_lists> skins;
  skins.reserve(data.size());
  skin_data_map map;
  map.reserve(gather_skins(data, skins));
  for (const skin_lists& s : skins) {
    skin_data shared{base_icon(s), std::nullopt};
    if (auto tier = text_member(*s.skin, "contentTierUuid")) shared.tier_uuid = std::string(*tier);
    for (const json::array* list : {s.levels, s.chromas}) {
      for (const json::value& entry : *list) {
        map.insert_or_assign(common::require_string(entry, "uuid"), shared);
      }
    }
  }
  return map;
}

skin_weapon_map skin_weapon_map_from(const json::value& answer) {
  const json::array& data = common::require_array(answer, "data");
  // Each weapon with the end of its skins in `skins`.
  std::vector<std::pair<const json::value*, std::size_t>> weapons;
  std::vector<skin_lists> skins;
  std::size_t entries = 0;
  for (const json::value& weapon : data) {
    entries += gather_skins(list_member(weapon, "skins"), skins);
    weapons.emplace_back(&weapon, skins.size());
  }
  skin_weapon_map map;
  map.reserve(entries);
  std::size_t begin = 0;
  for (const auto& [weapon, end] : weapons) {
    std::optional<std::string> name;
    if (auto text = text_member(*weapon, "displayName")) name = std::string(*text);
    for (std::size_t i = begin; i < end; ++i) {
      for_each_weapon_skin_id(
          skins[i], [&](std::string_view uuid) { map.insert_or_assign(std::string(uuid), name); });
    }
    begin = end;
  }
  return map;
}

melee_skin_set melee_skin_ids_from(const json::value& answer) {
  const json::array& data = common::require_array(answer, "data");
  melee_skin_set ids;
  for (const json::value& weapon : data) {
    std::string_view name = text_member(weapon, "displayName").value_or(std::string_view());
    if (common::to_lower_ascii(common::trim(name)) != "melee") continue;
    std::vector<skin_lists> skins;
    ids.reserve(ids.size() + gather_skins(list_member(weapon, "skins"), skins));
    for (const skin_lists& s : skins) {
      for_each_weapon_skin_id(s, [&](std::string_view uuid) { ids.emplace(uuid); });
    }
  }
  return ids;
}

content_tier_map get_content_tiers() {
  return content_tiers_from(_cached_get_json(catalogue_url("/v1/contenttiers"), "content_tiers"));
}

skin_data_map get_skin_data_map() {
  return skin_data_map_from(
      _cached_get_json(catalogue_list_url("/v1/weapons/skins"), std::string("skin_data_") + LANG));
}

skin_weapon_map get_skin_weapon_map() {
  // Weapon names only decorate the items; without them the snapshot is still complete.
  try {
    return skin_weapon_map_from(
        _cached_get_json(catalogue_list_url("/v1/weapons"), std::string("weapons_") + LANG));
  } catch (const std::exception&) {
    return {};
  }
}

melee_skin_set get_melee_skin_ids() {
  // Read without a language so the melee weapon is called "Melee" whatever the interface
  // language. Without the set every melee skin is priced as a gun, which is worse than exact but
  // no reason to give up the snapshot.
  try {
    return melee_skin_ids_from(_cached_get_json(catalogue_url("/v1/weapons"), "weapons_en"));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace export_inventory
