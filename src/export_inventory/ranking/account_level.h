#pragma once
// The account level and the battle pass progress.
//
// The battle pass is the contract of the current act's pass: the catalogue's contract list
// (/v1/contracts) tells which contract definition is the pass of which act. The service's
// `ActiveSpecialContract` names the contract the player activated, usually an agent contract, so
// it only stands in when the catalogue names no pass of the current act; then, as before, the
// activated contract or the one furthest along. The pass's German name and the XP of each tier
// come from the same catalogue entry (the service's contract definitions are gone).
//
// Pure pieces take the parsed answers; the readers (taking the client session) never throw.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "client/session.h"

namespace export_inventory {

// The contract whose progress the battle pass record reports.
struct chosen_contract {
  std::optional<std::string> definition_id;  // the definition to look up (nullopt: none)
  int64_t tier = 0;                          // ProgressionLevelReached
  int64_t xp_into_tier = 0;                  // ProgressionTowardsNextLevel
};

// --- pure pieces -------------------------------------------------------------------------------

// `Progress.Level` of the account XP answer; 0 when `Progress` or `Level` is missing or null.
// Throws std::runtime_error when the answer is not an object, `Progress` is not an object or
// `Level` is not a number.
int64_t account_level_from(const boost::json::value& answer);

// The uuid of the first entry of the catalogue's contract list (`data`) whose
// `content.relationType` is "Season" and whose `content.relationUuid` is `act`: the act's battle
// pass. nullopt when there is none, `act` is nullopt, or the list is of another form. Never
// throws (except std::bad_alloc).
std::optional<std::string> battle_pass_definition_id(const boost::json::value& contract_list,
                                                     const std::optional<std::string>& act);

// The XP schedule of a catalogue contract entry, in the form of the old definitions'
// `ProgressionDeltaPerLevel`: 0, then the `xp` of every level of every chapter in order (a level
// without a number `xp` gives null there). nullopt when `content.chapters` is not an array or a
// chapter is not an object with a `levels` array. Never throws (except std::bad_alloc).
std::optional<boost::json::array> contract_schedule_from(const boost::json::value& entry);

// The contract of the contracts answer: the first entry of `Contracts` whose
// `ContractDefinitionID` is `battle_pass_id` (when given and present); else the first entry whose
// `ContractDefinitionID` is the non-empty `ActiveSpecialContract`; else the entry with the greatest
// `ProgressionLevelReached` (missing: 0; the first among equals), whose `ContractDefinitionID`
// becomes the definition to look up. nullopt when there is no entry or the chosen one is an empty
// object. Throws std::runtime_error when the answer is not an object, `Contracts` is neither an
// array nor null, an entry is not an object, or a progress member is present but not a number.
std::optional<chosen_contract> choose_contract(
    const boost::json::value& contracts,
    const std::optional<std::string>& battle_pass_id = std::nullopt);

// The battle pass record {name, tier, xp_into_tier, xp_needed_next_tier, total_tiers} of
// `contract`. `contract_list` is the catalogue's contract list, or nullptr when it could not be
// read. The first entry of its `data` whose `uuid` is the contract's gives `name` (its
// `displayName`), and, with a schedule (contract_schedule_from), `total_tiers` (the schedule's
// length - 1: the number of levels) and `xp_needed_next_tier` (its element at tier + 1 while that
// is inside it and a number). A list of another form leaves the three as far as they were set and
// null otherwise. Never throws (except std::bad_alloc).
boost::json::object battlepass_from(const chosen_contract& contract,
                                    const boost::json::value* contract_list);

// --- reads -------------------------------------------------------------------------------------

// GET /account-xp/v1/players/{puuid} (10 s). Never throws: any failure gives 0.
int64_t get_account_level(const client::session& session);

// GET /contracts/v1/contracts/{puuid} (10 s); when the player has a contract, the catalogue's
// /v1/contracts?language=de-DE through the response cache (key "contracts_de-DE") and, when that
// could be read, the current act (get_current_act_id). A failed or malformed contracts
// read, or no contract, gives the empty object; a failed contract list leaves name,
// xp_needed_next_tier and total_tiers null (and the choice to the activated contract). Never
// throws.
boost::json::object get_battlepass_progress(const client::session& session);

}  // namespace export_inventory
