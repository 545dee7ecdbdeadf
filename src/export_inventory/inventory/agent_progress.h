#pragma once
// How many of the playable agents the player has: the agents the store lists as owned together
// with the starter agents every account has.

#include <array>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string_view>

#include "client/session.h"

namespace export_inventory {

// The entitlement type identifier of agents.
inline constexpr std::string_view AGENT_ITEM_TYPE = "01bb38e1-da47-4e6a-9b3d-945fe4655707";

// The agents every account has from the start, by their English catalogue names. They count as
// owned whether or not the entitlements list them.
inline constexpr std::array<std::string_view, 5> STARTER_AGENT_NAMES{"Brimstone", "Jett", "Phoenix",
                                                                     "Sage", "Sova"};

// GET /store/v1/entitlements/{puuid}/AGENT_ITEM_TYPE on the player-data service through
// `session`, 10 s time-out, not cached: the `ItemID` of every element of `Entitlements`, in
// order. Never throws: a failed request, an error status, an answer that is not JSON, a missing
// `Entitlements` or `ItemID`, or a session without puuid gives the empty array.
boost::json::array get_owned_agent_ids(const client::session& session);

// {owned, total} for the playable-agent list `agents_answer` ({"data": [...]}, English names).
// `total` is the number of entries; `owned` the number of distinct ids in the union of
// `owned_agent_ids` (texts; anything else is ignored) and the `uuid` of every entry whose
// `displayName` is one of STARTER_AGENT_NAMES exactly. Owned ids are not matched against the
// list: every id the service names counts. Throws std::runtime_error when the answer has no
// `data` array or a starter entry has no text `uuid`.
boost::json::object agent_progress_from(const boost::json::value& agents_answer,
                                        const boost::json::array& owned_agent_ids);

// Reads /v1/agents?isPlayableCharacter=true (no language) through the response cache under
// "agents_en" and returns agent_progress_from(). Never throws: a request failure without cache
// file or a malformed answer gives the empty object.
boost::json::object get_agent_progress(const boost::json::array& owned_agent_ids);

}  // namespace export_inventory
