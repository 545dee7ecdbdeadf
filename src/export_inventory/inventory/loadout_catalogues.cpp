/*
 * Loads the catalogue lists and re-indexes each from an array into an object keyed by uuid, so
 * that later lookups need no search through the list. Each read goes through read_list() and the
 * response cache into entries_by_uuid_from(). Errors in the first four lists reach the caller;
 * those of the gear list stop here.
 */
#include "export_inventory/inventory/loadout_catalogues.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "export_inventory/inventory/owned_items.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// Index of a category in ITEM_TYPES, whose list and cache key the loadout shares.
constexpr std::size_t SKIN_LEVELS = 0, SPRAYS = 2, PLAYER_CARDS = 3, TITLES = 4;

json::object read_list(std::string_view path, const std::string& cache_key) {
  return entries_by_uuid_from(client::_cached_get_json(
      client::catalogue_url(std::string(path) + "?language=" + client::LANG), cache_key));
}

// Path and cache key come from the same ITEM_TYPES row, so the two cannot drift apart.
json::object read_category_list(std::size_t category) {
  return read_list(ITEM_TYPES[category].catalogue_path, catalogue_cache_key(ITEM_TYPES[category]));
}

}  // namespace

json::object entries_by_uuid_from(json::value answer) {
  // Looked up as a mutable pointer because the entries are moved out below; an answer that is no
  // object is treated like one without `data`.
  json::value* data = answer.is_object() ? answer.get_object().if_contains("data") : nullptr;
  if (data == nullptr || !data->is_array()) {
    throw std::runtime_error("Katalogantwort ohne Liste 'data'");
  }
  json::object entries;
  entries.reserve(data->get_array().size());
  for (json::value& entry : data->get_array()) {
    const json::value* uuid = common::find_field(entry, "uuid");
    if (uuid == nullptr || !uuid->is_string()) {
      throw std::runtime_error("Katalogeintrag ohne Text-Feld 'uuid'");
    }
    // The key is copied first because `uuid` points into the entry that the next line moves away.
    const std::string key(uuid->get_string());
    // Indexing overwrites an existing key, which is how the later duplicate wins.
    entries[key] = std::move(entry);
  }
  return entries;
}

loadout_catalogues get_loadout_catalogues() {
  loadout_catalogues lists;
  // These four stand outside the try block: a failure in one abandons the whole result, including
  // lists already read.
  lists.skin_levels = read_category_list(SKIN_LEVELS);
  lists.cards = read_category_list(PLAYER_CARDS);
  lists.titles = read_category_list(TITLES);
  lists.sprays = read_category_list(SPRAYS);
  // Nothing shown depends on the gear list, so its failure must not cost the snapshot.
  try {
    lists.gear = read_list("/v1/gear", std::string("gear_") + client::LANG);
  } catch (const std::exception&) {
    lists.gear = {};
  }
  return lists;
}

}  // namespace export_inventory
