/*
 * Turns catalogue answers into lookups from identifier to name for weapons, agents and maps. Each
 * get function passes an address, a cache key and the matching parser to read_or_empty, which
 * fetches the JSON through the response cache and parses it. The parsers report malformed data by
 * throwing, and read_or_empty turns that, like a failed fetch, into an empty lookup. Called
 * directly, the parsers let the exception through.
 */
#include "export_inventory/catalogue/game_catalogues.h"

#include <boost/json/array.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/object.hpp>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "common/text.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// The result refers into `answer`, which must stay alive while the list is walked.
const json::array& data_of(const json::value& answer) {
  const json::value* data = common::find_field(answer, "data");
  if (data == nullptr || !data->is_array()) {
    throw std::runtime_error("catalogue answer without a `data` list");
  }
  return data->get_array();
}

const json::object& entry_object(const json::value& entry) {
  if (!entry.is_object()) throw std::runtime_error("catalogue entry that is not an object");
  return entry.get_object();
}

// The member as text; nullptr when it is absent, null or of another type.
const json::string* text_member(const json::object& entry, std::string_view key) {
  const json::value* field = common::find_field(entry, key);
  return field != nullptr && field->is_string() ? &field->get_string() : nullptr;
}

// Returns a copy, so the text stays valid after the parsed document and its arena are gone.
std::string required_text(const json::object& entry, std::string_view key) {
  const json::string* text = text_member(entry, key);
  if (text == nullptr) {
    throw std::runtime_error("catalogue entry without a text `" + std::string(key) + "`");
  }
  return std::string(*text);
}

std::optional<std::string> optional_text(const json::object& entry, std::string_view key) {
  const json::string* text = text_member(entry, key);
  if (text == nullptr) return std::nullopt;
  return std::string(*text);
}

std::string list_url(std::string_view path, std::string_view extra_query = {}) {
  return client::catalogue_url(std::string(path) + "?language=" + client::LANG +
                               std::string(extra_query));
}

std::string list_key(std::string_view kind) { return std::string(kind) + "_" + client::LANG; }

// The names only enrich the statistics: a list that cannot be had or read leaves them out. Only
// a few names are taken from each list, so its parsed form lives in an arena dropped whole.
template <typename Lookup, typename From>
Lookup read_or_empty(const std::string& url, const std::string& key, From from) {
  try {
    // The arena is declared before the parsed value is made, so it outlives that value, a
    // temporary destroyed at the end of the return statement. `from` must return a lookup that
    // owns its texts, because nothing pointing into the arena survives this block.
    json::monotonic_resource arena;
    return from(client::_cached_get_json(url, key, client::CACHE_MAX_AGE_HOURS, &arena));
  } catch (const std::exception&) {
    return Lookup{};
  }
}

}  // namespace

weapon_catalog weapon_catalog_from(const json::value& answer) {
  weapon_catalog weapons;
  for (const json::value& e : data_of(answer)) {
    const json::object& entry = entry_object(e);
    // Two entries whose uuids differ only in case fall on the same key here, and the later one
    // wins.
    std::string uuid = common::to_lower_ascii(required_text(entry, "uuid"));
    weapons.insert_or_assign(std::move(uuid), required_text(entry, "displayName"));
  }
  return weapons;
}

agent_catalog agent_catalog_from(const json::value& answer) {
  agent_catalog agents;
  for (const json::value& e : data_of(answer)) {
    const json::object& entry = entry_object(e);
    std::string uuid = required_text(entry, "uuid");
    agent_entry agent;
    agent.name = required_text(entry, "displayName");
    agent.icon = optional_text(entry, "displayIcon");
    // A role that is not an object is passed over, not treated as an error, so the agent keeps its
    // name and icon.
    if (const json::value* role = common::find_field(entry, "role");
        role != nullptr && role->is_object()) {
      agent.role = optional_text(role->get_object(), "displayName");
    }
    agents.insert_or_assign(std::move(uuid), std::move(agent));
  }
  return agents;
}

map_catalog map_catalog_from(const json::value& answer) {
  map_catalog maps;
  for (const json::value& e : data_of(answer)) {
    const json::object& entry = entry_object(e);
    const json::string* url = text_member(entry, "mapUrl");
    // This check comes before the name is required, so an entry without a map path may also lack a
    // `displayName` without making the list fail.
    if (url == nullptr || url->empty()) continue;
    maps.insert_or_assign(std::string(*url), required_text(entry, "displayName"));
  }
  return maps;
}

weapon_catalog get_weapon_catalog() {
  return read_or_empty<weapon_catalog>(list_url("/v1/weapons"), list_key("weapons"),
                                       weapon_catalog_from);
}

agent_catalog get_agent_catalog() {
  // The filter for playable characters is part of the address but not of the cache key, so an
  // unfiltered agent list must not be stored under this key.
  return read_or_empty<agent_catalog>(list_url("/v1/agents", "&isPlayableCharacter=true"),
                                      list_key("agents"), agent_catalog_from);
}

map_catalog get_map_catalog() {
  return read_or_empty<map_catalog>(list_url("/v1/maps"), list_key("maps"), map_catalog_from);
}

}  // namespace export_inventory
