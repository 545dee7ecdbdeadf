#include "export_inventory/inventory/owned_items.h"

#include <stdexcept>
#include <vector>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/errors.h"
#include "common/json.h"
#include "export_inventory/inventory/price_tables.h"
#include "export_inventory/inventory/skin_name.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

constexpr std::size_t SKIN_LEVELS = 0;  // index of "skin_levels" in ITEM_TYPES

json::value text_or_null(std::optional<std::string_view> text) {
  if (!text) return nullptr;
  return json::string(*text);
}

// The catalogue entries of the owned identifiers. Only the owned identifiers are indexed: the
// lists hold thousands of entries and a locker a few hundred. Every entry is still checked for
// its uuid, since a malformed list must fail whatever the player owns. A later entry with the
// same uuid replaces an earlier one. Entries point into `answer`, which outlives this.
class catalogue_matches {
 public:
  catalogue_matches(const json::value& answer, const json::array& ids) {
    const json::array& data = common::require_array(answer, "data");
    owned_.reserve(ids.size());
    entries_.reserve(ids.size());
    for (const json::value& id : ids) {
      if (!id.is_string() || owned_.find(id.get_string()) != id_index::NONE) continue;
      owned_.assign(id.get_string(), static_cast<uint32_t>(entries_.size()));
      entries_.push_back(nullptr);
    }
    for (const json::value& entry : data) {
      auto uuid = common::find_text(entry, "uuid");
      if (!uuid) throw std::runtime_error("Katalogeintrag ohne Text-Feld 'uuid'");
      const uint32_t slot = owned_.find(*uuid);
      if (slot != id_index::NONE) entries_[slot] = &entry;
    }
  }

  // The catalogue entry of an owned identifier; nullptr when the catalogue does not list it.
  const json::value* entry_of(std::string_view id) const {
    const uint32_t slot = owned_.find(id);
    return slot == id_index::NONE ? nullptr : entries_[slot];
  }

 private:
  id_index owned_;
  std::vector<const json::value*> entries_;
};

struct valuation_lookups {
  const content_tier_map& content_tiers;
  const skin_data_map& skin_data;
  const skin_weapon_map& skin_weapons;
  const melee_skin_set& melee_skin_ids;
};

// The members of a catalogue entry that an item record is built from, read in one pass over the
// entry's members. Each is nullopt when absent, null or not a text.
struct entry_texts {
  std::optional<std::string_view> display_name;
  std::optional<std::string_view> display_icon;
  std::optional<std::string_view> full_transparent_icon;
  std::optional<std::string_view> content_tier_uuid;
};

entry_texts read_entry(const json::value& entry) {
  entry_texts texts;
  const json::object* object = entry.if_object();
  if (object == nullptr) return texts;
  for (const json::key_value_pair& member : *object) {
    const json::value& value = member.value();
    if (!value.is_string()) continue;
    const std::string_view key = member.key();
    const std::string_view text = value.get_string();
    if (key == "displayName") {
      texts.display_name = text;
    } else if (key == "displayIcon") {
      texts.display_icon = text;
    } else if (key == "fullTransparentIcon") {
      texts.full_transparent_icon = text;
    } else if (key == "contentTierUuid") {
      texts.content_tier_uuid = text;
    }
  }
  return texts;
}

std::optional<std::string_view> non_empty(std::optional<std::string_view> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

json::object enrich_item(std::size_t category, std::string_view id, const json::value& entry,
                         const valuation_lookups& lookups) {
  const bool skin_level = category == SKIN_LEVELS;
  const entry_texts texts = read_entry(entry);

  // A skin level's rarity belongs to its skin, so it comes from the skin data map only; the other
  // categories carry their own rarity.
  const skin_data* skin = nullptr;
  std::optional<std::string_view> tier_uuid;
  if (skin_level) {
    skin = lookups.skin_data.find(id);
    if (skin && skin->tier_uuid) tier_uuid = *skin->tier_uuid;
  } else {
    tier_uuid = texts.content_tier_uuid;
  }

  const content_tier* tier = nullptr;
  if (tier_uuid && !tier_uuid->empty()) {
    auto it = lookups.content_tiers.find(*tier_uuid);
    if (it != lookups.content_tiers.end()) tier = &it->second;
  }

  const bool melee = skin_level && lookups.melee_skin_ids.contains(id);

  const std::string_view display_name = texts.display_name.value_or(std::string_view());
  std::string name = skin_level ? clean_skin_name(display_name) : std::string(display_name);

  std::optional<std::string_view> tier_name;
  if (tier) tier_name = tier->name;
  const int64_t price = item_price_vp(tier_name, name, melee);

  std::optional<std::string_view> icon;
  if (skin && skin->icon && !skin->icon->empty()) icon = *skin->icon;
  if (!icon) icon = non_empty(texts.display_icon);
  if (!icon) icon = non_empty(texts.full_transparent_icon);

  json::object item;
  item.reserve(skin_level ? 7 : 6);
  item.emplace("id", id);
  item.emplace("name", name);
  item.emplace("icon", text_or_null(icon));
  item.emplace("tier", tier ? json::value(json::string(tier->name)) : json::value(nullptr));
  item.emplace("tier_icon",
               tier && tier->icon ? json::value(json::string(*tier->icon)) : json::value(nullptr));
  item.emplace("price_vp", price);
  if (skin_level) {
    json::value weapon = nullptr;
    const std::optional<std::string>* name = lookups.skin_weapons.find(id);
    if (name && *name) weapon = json::string(**name);
    item.emplace("weapon", std::move(weapon));
  }
  return item;
}

}  // namespace

std::string catalogue_cache_key(const item_type& type) {
  return std::string(type.key) + "_" + client::LANG;
}

json::array entitlement_item_ids(const json::value& answer, std::string_view type_id) {
  const json::value* typed = &answer;
  if (common::find_field(answer, "Entitlements") == nullptr) {
    // The other documented form: one entry per item type.
    typed = nullptr;
    for (const json::value& entry : common::get_array(answer, "EntitlementsByTypes")) {
      if (common::find_text(entry, "ItemTypeID") == type_id) {
        typed = &entry;
        break;
      }
    }
    if (typed == nullptr) throw std::runtime_error("Feld 'Entitlements' fehlt");
  }
  const json::array& entitlements = common::require_array(*typed, "Entitlements");
  json::array ids;
  ids.reserve(entitlements.size());
  for (const json::value& entitlement : entitlements) {
    ids.emplace_back(common::require_string(entitlement, "ItemID"));
  }
  return ids;
}

json::object get_owned_items(const client::session& session,
                             const first_read_check& on_first_failure) {
  const std::string puuid = client::path_segment(session.puuid());
  json::object owned;
  owned.reserve(ITEM_TYPES.size());
  for (const item_type& type : ITEM_TYPES) {
    const std::string path = "/store/v1/entitlements/" + puuid + "/" + std::string(type.type_id);
    json::value answer;
    try {
      answer = session.pd_get(path, 10);
    } catch (const common::RequestError& failure) {
      if (owned.empty() && on_first_failure) on_first_failure(failure);
      throw;
    }
    owned.emplace(type.key, entitlement_item_ids(answer, type.type_id));
  }
  return owned;
}

std::string category_warning(std::string_view category, std::string_view failure) {
  return "  Warnung: Kategorie '" + std::string(category) + "' konnte nicht abgeglichen werden (" +
         std::string(failure) + "). Wird uebersprungen.";
}

json::array enrich_category_from(std::size_t category, const json::array& owned_ids,
                                 const json::value& answer, const content_tier_map& content_tiers,
                                 const skin_data_map& skin_data,
                                 const skin_weapon_map& skin_weapons,
                                 const melee_skin_set& melee_skin_ids) {
  if (category >= ITEM_TYPES.size()) throw std::out_of_range("Unbekannte Kategorie");
  const valuation_lookups lookups{content_tiers, skin_data, skin_weapons, melee_skin_ids};
  const catalogue_matches catalogue(answer, owned_ids);
  json::array items;
  items.reserve(owned_ids.size());
  for (const json::value& owned_id : owned_ids) {
    if (!owned_id.is_string()) continue;
    const std::string_view id = owned_id.get_string();
    const json::value* entry = catalogue.entry_of(id);
    // Unknown to the catalogue (retired or not yet listed): nothing to name or value.
    if (entry == nullptr) continue;
    items.emplace_back(enrich_item(category, id, *entry, lookups));
  }
  return items;
}

namespace {

// The owned ids of a category (none when the record lacks it). Looked up on the object itself:
// the json.h readers take a value, and converting `owned` would copy it.
const json::array& owned_ids_of(const json::object& owned, std::string_view key) {
  static const json::array no_ids;
  const json::value* ids = owned.if_contains(key);
  return ids && ids->is_array() ? ids->get_array() : no_ids;
}

}  // namespace

json::object enrich_items_from(const json::object& owned,
                               const std::array<catalogue_list, 5>& lists,
                               const content_tier_map& content_tiers,
                               const skin_data_map& skin_data, const skin_weapon_map& skin_weapons,
                               const melee_skin_set& melee_skin_ids,
                               const common::line_writer& out) {
  json::object inventory;
  inventory.reserve(ITEM_TYPES.size());
  for (std::size_t category = 0; category < ITEM_TYPES.size(); ++category) {
    const std::string_view key = ITEM_TYPES[category].key;
    const catalogue_list& list = lists[category];
    if (!list.answer) {
      out(category_warning(key, list.failure));
      inventory.emplace(key, json::array());
      continue;
    }
    inventory.emplace(
        key, enrich_category_from(category, owned_ids_of(owned, key), *list.answer, content_tiers,
                                  skin_data, skin_weapons, melee_skin_ids));
  }
  return inventory;
}

json::object enrich_items(const json::object& owned, const content_tier_map& content_tiers,
                          const skin_data_map& skin_data, const skin_weapon_map& skin_weapons,
                          const melee_skin_set& melee_skin_ids) {
  // Each list is matched as soon as it is read, while its parsed entries are still in the
  // processor's caches, and dropped before the next one is read. The result and the warnings
  // are those of enrich_items_from() with all five lists.
  json::object inventory;
  inventory.reserve(ITEM_TYPES.size());
  for (std::size_t category = 0; category < ITEM_TYPES.size(); ++category) {
    const item_type& type = ITEM_TYPES[category];
    json::value answer;
    try {
      answer = client::_cached_get_json(
          client::catalogue_url(std::string(type.catalogue_path) + "?language=" + client::LANG),
          catalogue_cache_key(type));
    } catch (const common::RequestError& failure) {
      common::print_line(category_warning(type.key, failure.what()));
      inventory.emplace(type.key, json::array());
      continue;
    }
    inventory.emplace(type.key,
                      enrich_category_from(category, owned_ids_of(owned, type.key), answer,
                                           content_tiers, skin_data, skin_weapons, melee_skin_ids));
  }
  return inventory;
}

int64_t total_value_vp(const json::object& inventory) {
  int64_t total = 0;
  for (const auto& [category, items] : inventory) {
    if (!items.is_array()) continue;
    for (const json::value& item : items.get_array()) {
      total += common::get_int(item, "price_vp", 0);
    }
  }
  return total;
}

}  // namespace export_inventory
