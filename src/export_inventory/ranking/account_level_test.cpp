/*
 * Checks the pure functions of the account level and battle pass on literal JSON, without a
 * session or any request; the two readers are not called. The tests follow the path of the data:
 * the level from the XP answer, the choice of a contract, then the record built from that contract
 * and the definitions. Malformed answers must throw in the first two steps, whereas the last step
 * has to return a record with null members instead.
 */
#include "export_inventory/ranking/account_level.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <stdexcept>
#include <string>

#include "common/json.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;
using test_support::json_equal;

TEST(AccountLevel, ProgressLevelOrZero) {
  EXPECT_EQ(account_level_from(parse_json(R"({"Progress": {"Level": 187, "XP": 3420}})")), 187);
  EXPECT_EQ(account_level_from(parse_json(R"({"Version": 3})")), 0);
  EXPECT_EQ(account_level_from(parse_json(R"({"Progress": null})")), 0);
  EXPECT_EQ(account_level_from(parse_json(R"({"Progress": {"XP": 5}})")), 0);
  // A missing or null `Progress` gives 0 above, but one of the wrong type throws, and so does a
  // level written as the string "9".
  for (const char* answer :
       {"null", "[]", R"({"Progress": 3})", R"({"Progress": {"Level": "9"}})"}) {
    EXPECT_THROW(account_level_from(parse_json(answer)), std::runtime_error) << answer;
  }
}

struct contract_case {
  const char* label;
  const char* contracts;
  std::optional<std::string> definition;  // nullopt: no contract chosen
  int64_t tier = 0;
  int64_t xp = 0;
};

class ChooseContract : public ::testing::TestWithParam<contract_case> {};

TEST_P(ChooseContract, PicksTheActivePassElseTheHighestLevel) {
  const contract_case& c = GetParam();
  const std::optional<chosen_contract> chosen = choose_contract(parse_json(c.contracts));
  // Cases without a definition expect no contract at all, so the test ends here before the
  // optional is read.
  if (!c.definition) {
    EXPECT_FALSE(chosen.has_value());
    return;
  }
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->definition_id, c.definition);
  EXPECT_EQ(chosen->tier, c.tier);
  EXPECT_EQ(chosen->xp_into_tier, c.xp);
}

// The named pass wins with tier 34 over a contract at 55, so the level matters only as a fallback.
// The fallback runs when the named id is not in the list, or is empty or missing. In the case with
// the empty name both levels are absent and count as 0, so the first entry, "a", is chosen.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseContract,
    ::testing::Values(
        contract_case{"active_pass_over_a_higher_contract",
                      R"({"ActiveSpecialContract": "pass", "Contracts": [
                        {"ContractDefinitionID": "old-pass", "ProgressionLevelReached": 55},
                        {"ContractDefinitionID": "pass", "ProgressionLevelReached": 34,
                         "ProgressionTowardsNextLevel": 2150}]})",
                      "pass", 34, 2150},
        contract_case{"highest_level_first_among_equals",
                      R"({"Contracts": [
                        {"ContractDefinitionID": "three", "ProgressionLevelReached": 3},
                        {"ContractDefinitionID": "ten-a", "ProgressionLevelReached": 10,
                         "ProgressionTowardsNextLevel": 7},
                        {"ContractDefinitionID": "ten-b", "ProgressionLevelReached": 10}]})",
                      "ten-a", 10, 7},
        contract_case{"active_pass_not_among_the_contracts",
                      R"({"ActiveSpecialContract": "gone", "Contracts": [
                        {"ContractDefinitionID": "agent", "ProgressionLevelReached": 2},
                        {"ContractDefinitionID": "pass", "ProgressionLevelReached": 12}]})",
                      "pass", 12, 0},
        contract_case{"empty_active_name_uses_the_highest",
                      R"({"ActiveSpecialContract": "", "Contracts": [
                        {"ContractDefinitionID": "a"}, {"ContractDefinitionID": "b"}]})",
                      "a", 0, 0},
        contract_case{"no_contracts", R"({"ActiveSpecialContract": "pass", "Contracts": []})",
                      std::nullopt},
        contract_case{"missing_contracts", R"({"ActiveSpecialContract": "pass"})", std::nullopt},
        contract_case{"only_an_empty_entry", R"({"Contracts": [{}]})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// Each answer fails at a different check: the answer itself, the list, an entry, and the level.
// The last one names no active contract, so its level is read while searching for the highest.
TEST(ChooseContract, MalformedContractsThrow) {
  for (const char* answer : {"null", R"({"Contracts": {}})", R"({"Contracts": [3]})",
                             R"({"Contracts": [{"ProgressionLevelReached": "ten"}]})"}) {
    EXPECT_THROW(choose_contract(parse_json(answer)), std::runtime_error) << answer;
  }
}

// A 56-entry schedule as the battle passes have: entry i is what tier i needs.
std::string definitions_with_pass() {
  std::string deltas = "0";
  for (int i = 1; i <= 55; ++i) deltas += ", " + std::to_string(2000 + i);
  // The pass stands between two decoys: a definition with another id before it, and a second one
  // with the same id after it whose name would show up if the walk did not stop at the first
  // match.
  return R"([{"ID": "event", "Name": "Eventpass", "ProgressionSchedule":
               {"ProgressionDeltaPerLevel": [0, 5000]}},
             {"ID": "pass", "Name": "Battlepass – V25 Akt III", "ProgressionSchedule":
               {"ProgressionDeltaPerLevel": [)" +
         deltas + R"(]}},
             {"ID": "pass", "Name": "second definition of the same id"}])";
}

// Entry i of the schedule is 2000 + i, so the expected number shows which index was read: tier 10
// must give 2011, the entry at index 11. The total is 56 entries minus the one for tier 0.
TEST(Battlepass, TiersAndNextThresholdFromTheSchedule) {
  const json::value definitions = parse_json(definitions_with_pass());
  EXPECT_TRUE(json_equal(battlepass_from({"pass", 10, 1200}, &definitions),
                         parse_json(R"({"name": "Battlepass – V25 Akt III", "tier": 10,
                                        "xp_into_tier": 1200, "xp_needed_next_tier": 2011,
                                        "total_tiers": 55})")));
  // At the last tier there is no next one.
  EXPECT_TRUE(json_equal(battlepass_from({"pass", 55, 0}, &definitions),
                         parse_json(R"({"name": "Battlepass – V25 Akt III", "tier": 55,
                                        "xp_into_tier": 0, "xp_needed_next_tier": null,
                                        "total_tiers": 55})")));
}

TEST(Battlepass, MissingOrUnusableDefinitionsLeaveTheRestNull) {
  // The expected record has all five keys: what the definitions would have supplied is null, not
  // absent.
  const json::value tier_only = parse_json(R"({"name": null, "tier": 4, "xp_into_tier": 90,
                                              "xp_needed_next_tier": null, "total_tiers": null})");
  const chosen_contract contract{"pass", 4, 90};
  // Failed definitions request.
  EXPECT_TRUE(json_equal(battlepass_from(contract, nullptr), tier_only));
  // Definitions of another form, or without this contract.
  for (const char* answer : {R"({"Definitions": []})", R"([{"ID": "other", "Name": "x"}])",
                             R"([7, {"ID": "pass", "Name": "after a bad entry"}])"}) {
    // In the third answer the number 7 comes before a matching definition; the walk ends at the 7,
    // so the name after it must not appear.
    const json::value definitions = parse_json(answer);
    EXPECT_TRUE(json_equal(battlepass_from(contract, &definitions), tier_only)) << answer;
  }
  // The contract's definition with an empty, missing or unusable schedule keeps its name.
  for (
      const char* answer :
      {R"([{"ID": "pass", "Name": "Pass", "ProgressionSchedule": {"ProgressionDeltaPerLevel": []}}])",
       R"([{"ID": "pass", "Name": "Pass"}])",
       R"([{"ID": "pass", "Name": "Pass", "ProgressionSchedule": 12}])"}) {
    // The name is taken before the schedule is looked at, so an unusable schedule costs only the
    // threshold and the number of tiers.
    const json::value definitions = parse_json(answer);
    EXPECT_TRUE(json_equal(battlepass_from(contract, &definitions),
                           parse_json(R"({"name": "Pass", "tier": 4, "xp_into_tier": 90,
                                          "xp_needed_next_tier": null, "total_tiers": null})")))
        << answer;
  }
  // Without a definition id (the highest contract had none) nothing is looked up.
  const json::value definitions = parse_json(definitions_with_pass());
  // The definitions are usable here, so the nulls come from the absent id alone.
  EXPECT_TRUE(json_equal(battlepass_from({std::nullopt, 4, 90}, &definitions), tier_only));
}

}  // namespace
}  // namespace export_inventory
