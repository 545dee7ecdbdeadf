#include "export_inventory/inventory/loadout.h"

#include <boost/json/array.hpp>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "client/service_urls.h"
#include "common/errors.h"
#include "common/json.h"
#include "export_inventory/inventory/skin_name.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// Builds a JSON string of its own, so the result does not depend on the catalogue or answer that
// `text` points into.
json::value text_or_null(std::optional<std::string_view> text) {
  if (!text) return nullptr;
  return json::string(*text);
}

// The catalogue entry of the id that `v[key]` holds; nullptr when it is no text or unknown.
template <typename Record>
const json::value* entry_of(const json::object& catalog, const Record& v, std::string_view key) {
  // `Record` is a json::value for guns and sprays and a json::object for the identity. The
  // returned pointer refers into `catalog` and holds only while that map is unchanged.
  const auto id = common::find_text(v, key);
  return id ? catalog.if_contains(*id) : nullptr;
}

// Accepts the nullptr of entry_of(), so callers need not test for an unknown id first.
json::value member_text_or_null(const json::value* entry, std::string_view key) {
  return entry != nullptr ? text_or_null(common::find_text(*entry, key)) : json::value(nullptr);
}

}  // namespace

json::object current_loadout_from(const json::value& answer, const json::object& skin_level_catalog,
                                  const skin_data_map& skin_data, const json::object& card_catalog,
                                  const json::object& title_catalog,
                                  const json::object& spray_catalog) {
  json::array guns;
  for (const json::value& gun : common::get_array(answer, "Guns")) {
    const json::value* level = entry_of(skin_level_catalog, gun, "SkinLevelID");
    if (level == nullptr) continue;
    const std::string_view skin_id = common::find_field(gun, "SkinLevelID")->get_string();
    // The equipped level's own image first: it shows the level, the skin's base image only the
    // skin.
    json::value icon = nullptr;
    if (auto own = common::find_text(*level, "displayIcon"); own && !own->empty()) {
      icon = json::string(*own);
    } else if (const export_inventory::skin_data* skin = skin_data.find(skin_id)) {
      icon = text_or_null(skin->icon);
    }
    json::object entry;
    entry["name"] = clean_skin_name(common::find_text(*level, "displayName").value_or(""));
    entry["icon"] = std::move(icon);
    entry["skin_id"] = skin_id;
    guns.push_back(std::move(entry));
  }

  json::array sprays;
  auto add_spray = [&](const json::value* entry) {
    if (entry == nullptr) return;
    json::object item;
    item["name"] = member_text_or_null(entry, "displayName");
    item["icon"] = member_text_or_null(entry, "displayIcon");
    sprays.push_back(std::move(item));
  };
  const json::value* own_sprays = common::find_field(answer, "Sprays");
  if (own_sprays != nullptr && own_sprays->is_array()) {
    for (const json::value& spray : own_sprays->get_array()) {
      add_spray(entry_of(spray_catalog, spray, "SprayID"));
    }
  } else {
    // The newer loadout lists sprays among its expressions, beside other kinds.
    for (const json::value& expression : common::get_array(answer, "ActiveExpressions")) {
      if (common::find_text(expression, "TypeID") != SPRAY_EXPRESSION_TYPE) continue;
      add_spray(entry_of(spray_catalog, expression, "AssetID"));
    }
  }

  const json::object& identity = common::get_object(answer, "Identity");
  const json::value* card = entry_of(card_catalog, identity, "PlayerCardID");
  const json::value* title = entry_of(title_catalog, identity, "PlayerTitleID");

  json::object loadout;
  loadout["guns"] = std::move(guns);
  loadout["sprays"] = std::move(sprays);
  loadout["card_name"] = member_text_or_null(card, "displayName");
  loadout["card_icon"] = member_text_or_null(card, "displayIcon");
  loadout["title_name"] = member_text_or_null(title, "displayName");
  return loadout;
}

json::object get_current_loadout(const client::session& session,
                                 const json::object& skin_level_catalog,
                                 const skin_data_map& skin_data, const json::object& card_catalog,
                                 const json::object& title_catalog,
                                 const json::object& spray_catalog,
                                 const json::object& /*gear_catalog*/) {
  if (session.puuid().empty()) return {};
  // The loadout only enriches the profile; an unreadable one must not cost the snapshot.
  try {
    const std::string player = client::path_segment(session.puuid());
    json::value answer;
    try {
      answer = session.pd_get("/personalization/v2/players/" + player + "/playerloadout");
    } catch (const common::RequestError& failure) {
      // The newer version took over the loadout; v2 may be gone.
      if (failure.status() != 404) throw;
      answer = session.pd_get("/personalization/v3/players/" + player + "/playerloadout");
    }
    return current_loadout_from(answer, skin_level_catalog, skin_data, card_catalog, title_catalog,
                                spray_catalog);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace export_inventory
