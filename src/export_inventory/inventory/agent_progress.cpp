#include "export_inventory/inventory/agent_progress.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <set>
#include <string>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "export_inventory/inventory/owned_items.h"

namespace export_inventory {

namespace json = boost::json;

json::array get_owned_agent_ids(const client::session& session) {
  if (session.puuid().empty()) return {};
  // The agent count only enriches the profile; without the list the starters still count.
  try {
    return entitlement_item_ids(
        session.pd_get("/store/v1/entitlements/" + client::path_segment(session.puuid()) + "/" +
                       client::path_segment(AGENT_ITEM_TYPE)),
        AGENT_ITEM_TYPE);
  } catch (const std::exception&) {
    return {};
  }
}

json::object agent_progress_from(const json::value& agents_answer,
                                 const json::array& owned_agent_ids) {
  const json::array& agents = common::require_array(agents_answer, "data");
  // A set, so that an entitled starter is not counted twice: "jett" from the entitlements and from
  // the list stay one id.
  std::set<std::string, std::less<>> owned;
  for (const json::value& id : owned_agent_ids) {
    if (id.is_string()) owned.emplace(id.get_string());
  }
  for (const json::value& agent : agents) {
    const json::value* name = common::find_field(agent, "displayName");
    // An entry without a text name cannot be a starter, but it still counts in the total below.
    if (name == nullptr || !name->is_string()) continue;
    const std::string_view display_name = name->get_string();
    if (std::find(STARTER_AGENT_NAMES.begin(), STARTER_AGENT_NAMES.end(), display_name) ==
        STARTER_AGENT_NAMES.end()) {
      continue;
    }
    // Only starters get this far, so a missing `uuid` on another agent does no harm.
    owned.emplace(common::require_text(agent, "uuid"));
  }

  json::object progress;
  progress["owned"] = static_cast<int64_t>(owned.size());
  progress["total"] = static_cast<int64_t>(agents.size());
  return progress;
}

json::object get_agent_progress(const json::array& owned_agent_ids) {
  // English names: the starters are recognised by them whatever the interface language.
  try {
    const json::value agents = client::_cached_get_json(
        client::catalogue_url("/v1/agents?isPlayableCharacter=true"), "agents_en");
    return agent_progress_from(agents, owned_agent_ids);
  } catch (const std::exception&) {
    // An empty object, not zeros, keeps "unknown" apart from "owns none".
    return {};
  }
}

}  // namespace export_inventory
