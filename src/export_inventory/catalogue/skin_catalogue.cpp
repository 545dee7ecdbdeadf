#include "export_inventory/catalogue/skin_catalogue.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "common/text.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

std::optional<std::string_view> text_of(const json::value* v) {
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_string());
}

std::optional<std::string_view> non_empty(std::optional<std::string_view> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

std::optional<std::string_view> non_empty_text(const json::value& v, std::string_view key) {
  return non_empty(common::find_text(v, key));
}

std::optional<std::string> owned(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

// The lists are large and reading their objects is the bulk of the work here, so each object's
// members are walked once and the wanted ones picked out by name, instead of one lookup (one
// walk) per name. A member that is null counts as absent, as with common::find_field.
template <typename Pick>
void for_each_member(const json::value& v, Pick&& pick) {
  const json::object* object = v.if_object();
  if (object == nullptr) return;
  for (const json::key_value_pair& member : *object) {
    if (!member.value().is_null()) pick(std::string_view(member.key()), member.value());
  }
}

// `levels` and `chromas` may be absent, null or not lists: all of them count as empty.
const json::array NO_ENTRIES;

const json::array* array_or_empty(const json::value& v) {
  return v.is_array() ? &v.get_array() : &NO_ENTRIES;
}

// The members of a skin that the lookups read.
struct skin_members {
  const json::value* icon = nullptr;  // displayIcon
  const json::value* tier = nullptr;  // contentTierUuid
  const json::array* levels = &NO_ENTRIES;
  const json::array* chromas = &NO_ENTRIES;
};

// The weapon lists need only a skin's levels and chromas (`with_icon_and_tier` false); leaving
// out the other names spares reading the texts of the names of the same length.
skin_members read_skin(const json::value& skin, bool with_icon_and_tier) {
  skin_members s;
  for_each_member(skin, [&](std::string_view key, const json::value& value) {
    if (key == "levels") {
      s.levels = array_or_empty(value);
    } else if (key == "chromas") {
      s.chromas = array_or_empty(value);
    } else if (!with_icon_and_tier) {
      return;
    } else if (key == "displayIcon") {
      s.icon = &value;
    } else if (key == "contentTierUuid") {
      s.tier = &value;
    }
  });
  return s;
}

// Appends the skins of `skins` to `out`; returns the number of their levels and chromas.
std::size_t gather_skins(const json::array& skins, bool with_icon_and_tier,
                         std::vector<skin_members>& out) {
  std::size_t entries = 0;
  for (const json::value& skin : skins) {
    out.push_back(read_skin(skin, with_icon_and_tier));
    entries += out.back().levels->size() + out.back().chromas->size();
  }
  return entries;
}

std::optional<std::string> base_icon(const skin_members& s) {
  if (!s.chromas->empty()) {
    std::optional<std::string_view> icon, full_render;
    for_each_member(s.chromas->front(), [&](std::string_view key, const json::value& value) {
      if (key == "displayIcon") {
        icon = text_of(&value);
      } else if (key == "fullRender") {
        full_render = text_of(&value);
      }
    });
    if (auto first = non_empty(icon)) return std::string(*first);
    if (auto first = non_empty(full_render)) return std::string(*first);
  }
  auto own = text_of(s.icon);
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
void for_each_weapon_skin_id(const skin_members& s, Visit&& visit) {
  for (const json::array* list : {s.levels, s.chromas}) {
    for (const json::value& entry : *list) {
      if (auto uuid = non_empty_text(entry, "uuid")) visit(*uuid);
    }
  }
}

// The members of a weapon that the lookups read.
struct weapon_members {
  std::optional<std::string_view> name;  // displayName
  const json::array* skins = &NO_ENTRIES;
};

weapon_members read_weapon(const json::value& weapon) {
  weapon_members w;
  for_each_member(weapon, [&](std::string_view key, const json::value& value) {
    if (key == "displayName") {
      w.name = text_of(&value);
    } else if (key == "skins") {
      w.skins = array_or_empty(value);
    }
  });
  return w;
}

std::string catalogue_list_url(std::string_view path) {
  return client::catalogue_url(std::string(path) + "?language=" + client::LANG);
}

}  // namespace

content_tier_map content_tiers_from(const json::value& answer) {
  const json::array& data = common::require_array(answer, "data");
  content_tier_map tiers;
  tiers.reserve(data.size());
  for (const json::value& tier : data) {
    content_tier entry{common::require_string(tier, "displayName"), std::nullopt};
    if (auto icon = common::find_text(tier, "displayIcon")) entry.icon = std::string(*icon);
    tiers.insert_or_assign(common::require_string(tier, "uuid"), std::move(entry));
  }
  return tiers;
}

skin_data_map skin_data_map_from(const json::value& answer) {
  const json::array& data = common::require_array(answer, "data");
  std::vector<skin_members> skins;
  skins.reserve(data.size());
  skin_data_map map;
  map.reserve(gather_skins(data, true, skins));
  for (const skin_members& s : skins) {
    // One record for the skin, shared by all its levels and chromas.
    const auto skin = map.add_record(skin_data{base_icon(s), owned(text_of(s.tier))});
    for (const json::array* list : {s.levels, s.chromas}) {
      for (const json::value& entry : *list) map.assign(common::require_text(entry, "uuid"), skin);
    }
  }
  return map;
}

skin_weapon_map skin_weapon_map_from(const json::value& answer) {
  const json::array& data = common::require_array(answer, "data");
  // Each weapon's name with the end of its skins in `skins`.
  std::vector<std::pair<std::optional<std::string_view>, std::size_t>> weapons;
  std::vector<skin_members> skins;
  std::size_t entries = 0;
  for (const json::value& weapon : data) {
    const weapon_members w = read_weapon(weapon);
    entries += gather_skins(*w.skins, false, skins);
    weapons.emplace_back(w.name, skins.size());
  }
  skin_weapon_map map;
  map.reserve(entries);
  std::size_t begin = 0;
  for (const auto& [weapon_name, end] : weapons) {
    const auto name = map.add_record(owned(weapon_name));
    for (std::size_t i = begin; i < end; ++i) {
      for_each_weapon_skin_id(skins[i], [&](std::string_view uuid) { map.assign(uuid, name); });
    }
    begin = end;
  }
  return map;
}

melee_skin_set melee_skin_ids_from(const json::value& answer) {
  const json::array& data = common::require_array(answer, "data");
  melee_skin_set ids;
  for (const json::value& weapon : data) {
    const weapon_members w = read_weapon(weapon);
    if (common::to_lower_ascii(common::trim(w.name.value_or(std::string_view()))) != "melee") {
      continue;
    }
    std::vector<skin_members> skins;
    ids.reserve(ids.size() + gather_skins(*w.skins, false, skins));
    for (const skin_members& s : skins) {
      for_each_weapon_skin_id(s, [&](std::string_view uuid) { ids.emplace(uuid); });
    }
  }
  return ids;
}

content_tier_map get_content_tiers() {
  return content_tiers_from(
      client::_cached_get_json(client::catalogue_url("/v1/contenttiers"), "content_tiers"));
}

skin_data_map get_skin_data_map() {
  return skin_data_map_from(client::_cached_get_json(catalogue_list_url("/v1/weapons/skins"),
                                                     std::string("skin_data_") + client::LANG));
}

skin_weapon_map get_skin_weapon_map() {
  // Weapon names only decorate the items; without them the snapshot is still complete.
  try {
    return skin_weapon_map_from(client::_cached_get_json(catalogue_list_url("/v1/weapons"),
                                                         std::string("weapons_") + client::LANG));
  } catch (const std::exception&) {
    return {};
  }
}

melee_skin_set get_melee_skin_ids() {
  // Read without a language so the melee weapon is called "Melee" whatever the interface
  // language. Without the set every melee skin is priced as a gun, which is worse than exact but
  // no reason to give up the snapshot.
  try {
    return melee_skin_ids_from(
        client::_cached_get_json(client::catalogue_url("/v1/weapons"), "weapons_en"));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace export_inventory
