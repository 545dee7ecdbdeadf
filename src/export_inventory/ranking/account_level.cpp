/*
 * Reads a player's account level and battle pass progress from the service and reduces the answers
 * to a number and a small record. The two readers at the end do the requests and hand the parsed
 * answers to the pure functions above them, whose exceptions they turn into 0 or an empty object.
 * For the battle pass the contract is chosen first, and the definitions are requested only if
 * there is one. They add the name and the tier thresholds to a record that is useful without them.
 */
#include "export_inventory/ranking/account_level.h"

#include <exception>
#include <stdexcept>
#include <string_view>

#include "client/service_urls.h"
#include "common/json.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// A number member as a whole number; `def` when absent or null. Another type throws.
int64_t number_or(const json::object& v, std::string_view key, int64_t def) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr) return def;
  // The exception ends the evaluation of the whole answer: through the readers, one member of the
  // wrong type gives 0 or an empty record.
  std::optional<int64_t> n = common::to_int(*field);
  if (!n) throw std::runtime_error("Feld '" + std::string(key) + "' ist keine Zahl");
  return *n;
}

// A template because it is called with whole values as well as with objects. Unlike `number_or`,
// it treats a member of another type as absent.
template <class Obj>
std::optional<std::string> text_member(const Obj& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr || !field->is_string()) return std::nullopt;
  return std::string(field->get_string());
}

}  // namespace

int64_t account_level_from(const json::value& answer) {
  if (!answer.is_object()) throw std::runtime_error("Account-XP ist kein Objekt");
  const json::value* progress = common::find_field(answer, "Progress");
  if (progress == nullptr) return 0;
  if (!progress->is_object()) throw std::runtime_error("Feld 'Progress' ist kein Objekt");
  return number_or(progress->get_object(), "Level", 0);
}

std::optional<chosen_contract> choose_contract(const json::value& contracts) {
  if (!contracts.is_object()) throw std::runtime_error("Verträge sind kein Objekt");
  const json::value* list = common::find_field(contracts, "Contracts");
  if (list == nullptr) return std::nullopt;
  if (!list->is_array()) throw std::runtime_error("Feld 'Contracts' ist keine Liste");
  // All entries are checked before any is used, since the `get_object` calls below rely on it; a
  // bad entry therefore throws even when it stands after the matching contract.
  for (const json::value& entry : list->get_array()) {
    if (!entry.is_object()) throw std::runtime_error("Vertrag ist kein Objekt");
  }

  const json::object* chosen = nullptr;
  std::optional<std::string> definition_id;
  const std::optional<std::string> active = text_member(contracts, "ActiveSpecialContract");
  if (active && !active->empty()) {
    for (const json::value& entry : list->get_array()) {
      // An entry without an id yields nullopt, which cannot equal `active`, as that holds a value
      // here.
      if (text_member(entry, "ContractDefinitionID") == active) {
        chosen = &entry.get_object();
        definition_id = active;
        break;
      }
    }
  }
  if (chosen == nullptr && !list->get_array().empty()) {
    // No named pass among the contracts: the one furthest along stands in for it.
    int64_t best = 0;
    for (const json::value& entry : list->get_array()) {
      const int64_t level = number_or(entry.get_object(), "ProgressionLevelReached", 0);
      // The null check admits the first entry even at level 0, and the strict comparison keeps the
      // earlier of equals: levels 3, 10, 10 choose the second entry.
      if (chosen == nullptr || level > best) {
        chosen = &entry.get_object();
        best = level;
      }
    }
    definition_id = text_member(*chosen, "ContractDefinitionID");
  }
  // An entry `{}` counts as level 0, so it can be the chosen one when it comes first and no other
  // entry is above 0.
  if (chosen == nullptr || chosen->empty()) return std::nullopt;
  return chosen_contract{definition_id, number_or(*chosen, "ProgressionLevelReached", 0),
                         number_or(*chosen, "ProgressionTowardsNextLevel", 0)};
}

json::object battlepass_from(const chosen_contract& contract, const json::value* definitions) {
  json::value name = nullptr;
  json::value xp_needed_next_tier = nullptr;
  json::value total_tiers = nullptr;

  // Walked in order; a definition of an unexpected form ends the walk with what was set so far.
  if (contract.definition_id && definitions != nullptr && definitions->is_array()) {
    for (const json::value& definition : definitions->get_array()) {
      if (!definition.is_object()) break;
      if (text_member(definition, "ID") != contract.definition_id) continue;
      if (const json::value* n = common::find_field(definition, "Name"); n && n->is_string()) {
        name = n->get_string();
      }
      const json::value* schedule = common::find_field(definition, "ProgressionSchedule");
      const json::value* deltas =
          schedule ? common::find_field(*schedule, "ProgressionDeltaPerLevel") : nullptr;
      if (deltas != nullptr && deltas->is_array() && !deltas->get_array().empty()) {
        const json::array& per_level = deltas->get_array();
        const auto length = static_cast<int64_t>(per_level.size());
        total_tiers = length - 1;
        const int64_t next = contract.tier + 1;
        // With 56 entries, tier 10 reads index 11, while tier 55 would need index 56 and leaves
        // the threshold null. The lower bound matters because a negative tier would wrap in the
        // cast to `size_t`.
        if (next >= 0 && next < length) {
          if (std::optional<int64_t> xp =
                  common::to_int(per_level[static_cast<std::size_t>(next)])) {
            xp_needed_next_tier = *xp;
          }
        }
      }
      // Stops at the first definition with this id, even if its schedule was unusable; a later
      // duplicate cannot overwrite the name.
      break;
    }
  }

  json::object record;
  record["name"] = std::move(name);
  record["tier"] = contract.tier;
  record["xp_into_tier"] = contract.xp_into_tier;
  record["xp_needed_next_tier"] = std::move(xp_needed_next_tier);
  record["total_tiers"] = std::move(total_tiers);
  return record;
}

int64_t get_account_level(const client::session& session) {
  try {
    if (session.puuid().empty()) return 0;
    return account_level_from(
        session.pd_get("/account-xp/v1/players/" + client::path_segment(session.puuid())));
  } catch (const std::exception&) {
    return 0;
  }
}

json::object get_battlepass_progress(const client::session& session) {
  std::optional<chosen_contract> contract;
  try {
    if (session.puuid().empty()) return {};
    contract = choose_contract(
        session.pd_get("/contracts/v1/contracts/" + client::path_segment(session.puuid())));
  } catch (const std::exception&) {
    return {};
  }
  if (!contract) return {};
  std::optional<json::value> definitions;
  // A separate try block, so that a failure here keeps the contract already chosen.
  try {
    definitions = session.pd_get("/contract-definitions/v2/definitions", 15);
  } catch (const std::exception&) {
    // The tier and its progress are still worth showing without the definitions.
  }
  return battlepass_from(*contract, definitions ? &*definitions : nullptr);
}

}  // namespace export_inventory
