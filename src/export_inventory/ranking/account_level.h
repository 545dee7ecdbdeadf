#pragma once
// The account level and the battle pass progress.
//
// The battle pass is the contract the service names as `ActiveSpecialContract` (not the contract
// with the highest level: a finished pass of an earlier act often has more levels); its tier
// thresholds and its name come from the contract definitions.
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

// The contract of the contracts answer: the first entry of `Contracts` whose
// `ContractDefinitionID` is the non-empty `ActiveSpecialContract`; else the entry with the greatest
// `ProgressionLevelReached` (missing: 0; the first among equals), whose `ContractDefinitionID`
// becomes the definition to look up. nullopt when there is no entry or the chosen one is an empty
// object. Throws std::runtime_error when the answer is not an object, `Contracts` is neither an
// array nor null, an entry is not an object, or a progress member is present but not a number.
std::optional<chosen_contract> choose_contract(const boost::json::value& contracts);

// The battle pass record {name, tier, xp_into_tier, xp_needed_next_tier, total_tiers} of
// `contract`. `definitions` is the definitions answer, or nullptr when it could not be read. The
// first definition whose `ID` is the contract's gives `name`, and, with a non-empty
// `ProgressionSchedule.ProgressionDeltaPerLevel`, `total_tiers` (its length - 1, at least 0) and
// `xp_needed_next_tier` (its element at tier + 1 while that is inside it). A definitions answer of
// another form leaves the three as far as they were set and null otherwise. Never throws.
boost::json::object battlepass_from(const chosen_contract& contract,
                                    const boost::json::value* definitions);

// --- reads -------------------------------------------------------------------------------------

// GET /account-xp/v1/players/{puuid} (10 s). Never throws: any failure gives 0.
int64_t get_account_level(const client::session& session);

// GET /contracts/v1/contracts/{puuid} (10 s), and when a contract is chosen GET
// /contract-definitions/v2/definitions (15 s). A failed or malformed contracts read, or no
// contract, gives the empty object; a failed definitions read leaves name, xp_needed_next_tier
// and total_tiers null. Never throws.
boost::json::object get_battlepass_progress(const client::session& session);

}  // namespace export_inventory
