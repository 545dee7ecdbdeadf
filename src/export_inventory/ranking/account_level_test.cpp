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

// The catalogue's contract list: an event pass, the current act's pass (55 levels in 11 chapters,
// level i needing 2000 + i XP), the previous act's pass, an agent contract, and a second entry of
// the pass's uuid.
std::string contract_list() {
  std::string chapters;
  for (int chapter = 0; chapter < 11; ++chapter) {
    std::string levels;
    for (int l = 1; l <= 5; ++l) {
      levels += std::string(l > 1 ? ", " : "") + R"({"xp": )" +
                std::to_string(2000 + chapter * 5 + l) + "}";
    }
    chapters += std::string(chapter > 0 ? ", " : "") + R"({"isEpilogue": )" +
                (chapter == 10 ? "true" : "false") + R"(, "levels": [)" + levels + "]}";
  }
  return R"({"status": 200, "data": [
    {"uuid": "event", "displayName": "Eventpass",
     "content": {"relationType": "Event", "relationUuid": "act-3",
                 "chapters": [{"levels": [{"xp": 5000}]}]}},
    {"uuid": "pass", "displayName": "Battlepass – V25 Akt III",
     "content": {"relationType": "Season", "relationUuid": "act-3", "chapters": [)" +
         chapters + R"(]}},
    {"uuid": "old-pass", "displayName": "Battlepass – V25 Akt II",
     "content": {"relationType": "Season", "relationUuid": "act-2", "chapters": []}},
    {"uuid": "omen", "displayName": "Omen – Vertrag",
     "content": {"relationType": "Agent", "relationUuid": "act-3",
                 "chapters": [{"levels": [{"xp": 1000}, {"xp": 2500}]}]}},
    {"uuid": "pass", "displayName": "second entry of the same uuid"}]})";
}

TEST(BattlePassDefinition, TheCurrentActsSeasonContract) {
  const json::value list = parse_json(contract_list());
  EXPECT_EQ(battle_pass_definition_id(list, std::string("act-3")), "pass");  // not the event
  EXPECT_EQ(battle_pass_definition_id(list, std::string("act-2")), "old-pass");
  EXPECT_EQ(battle_pass_definition_id(list, std::string("act-9")), std::nullopt);
  EXPECT_EQ(battle_pass_definition_id(list, std::nullopt), std::nullopt);
  for (const char* answer : {"null", "[]", R"({"data": {}})", R"({"data": [7, null]})",
                             R"({"data": [{"uuid": 5, "content": {"relationType": "Season",
                                 "relationUuid": "act-3"}}]})",
                             R"({"data": [{"uuid": "x", "content": "Season"}]})"}) {
    EXPECT_EQ(battle_pass_definition_id(parse_json(answer), std::string("act-3")), std::nullopt)
        << answer;
  }
}

TEST(ChooseContract, TheCurrentPassBeforeTheActivatedAgentContract) {
  const json::value contracts = parse_json(R"({"ActiveSpecialContract": "omen", "Contracts": [
      {"ContractDefinitionID": "old-pass", "ProgressionLevelReached": 55},
      {"ContractDefinitionID": "omen", "ProgressionLevelReached": 7},
      {"ContractDefinitionID": "pass", "ProgressionLevelReached": 34,
       "ProgressionTowardsNextLevel": 2150}]})");
  const auto pass = choose_contract(contracts, std::string("pass"));
  ASSERT_TRUE(pass.has_value());
  EXPECT_EQ(pass->definition_id, "pass");
  EXPECT_EQ(pass->tier, 34);
  EXPECT_EQ(pass->xp_into_tier, 2150);
  // A pass the player has no contract for, or none named: the activated contract as before.
  for (const std::optional<std::string>& id :
       {std::optional<std::string>("event"), std::optional<std::string>()}) {
    const auto fallback = choose_contract(contracts, id);
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->definition_id, "omen");
  }
}

TEST(Battlepass, TiersAndNextThresholdFromTheCatalogueChapters) {
  const json::value list = parse_json(contract_list());
  EXPECT_TRUE(json_equal(battlepass_from({"pass", 10, 1200}, &list),
                         parse_json(R"({"name": "Battlepass – V25 Akt III", "tier": 10,
                                        "xp_into_tier": 1200, "xp_needed_next_tier": 2011,
                                        "total_tiers": 55})")));
  // At the last tier there is no next one.
  EXPECT_TRUE(json_equal(battlepass_from({"pass", 55, 0}, &list),
                         parse_json(R"({"name": "Battlepass – V25 Akt III", "tier": 55,
                                        "xp_into_tier": 0, "xp_needed_next_tier": null,
                                        "total_tiers": 55})")));
  // No chapters: no levels, the pass at tier 0 of 0.
  EXPECT_TRUE(json_equal(battlepass_from({"old-pass", 0, 0}, &list),
                         parse_json(R"({"name": "Battlepass – V25 Akt II", "tier": 0,
                                        "xp_into_tier": 0, "xp_needed_next_tier": null,
                                        "total_tiers": 0})")));
  EXPECT_TRUE(json_equal(battlepass_from({"omen", 1, 0}, &list),
                         parse_json(R"({"name": "Omen – Vertrag", "tier": 1, "xp_into_tier": 0,
                                        "xp_needed_next_tier": 2500, "total_tiers": 2})")));
}

TEST(Battlepass, MissingOrUnusableCatalogueEntriesLeaveTheRestNull) {
  const json::value tier_only = parse_json(R"({"name": null, "tier": 4, "xp_into_tier": 90,
                                              "xp_needed_next_tier": null, "total_tiers": null})");
  const chosen_contract contract{"pass", 4, 90};
  // Failed catalogue request.
  EXPECT_TRUE(json_equal(battlepass_from(contract, nullptr), tier_only));
  // A list of another form, or without this contract.
  for (const char* answer : {R"({"data": {}})", R"([{"uuid": "pass"}])",
                             R"({"data": [{"uuid": "other", "displayName": "x"}]})",
                             R"({"data": [7, {"uuid": "pass", "displayName": 3}]})"}) {
    const json::value list = parse_json(answer);
    EXPECT_TRUE(json_equal(battlepass_from(contract, &list), tier_only)) << answer;
  }
  // The contract's entry with missing or unusable chapters keeps its name.
  for (const char* answer :
       {R"({"data": [{"uuid": "pass", "displayName": "Pass"}]})",
        R"({"data": [{"uuid": "pass", "displayName": "Pass", "content": {"chapters": 12}}]})",
        R"({"data": [{"uuid": "pass", "displayName": "Pass",
                      "content": {"chapters": [{"levels": [{"xp": 1}]}, {"isEpilogue": true}]}}]})"}) {
    const json::value list = parse_json(answer);
    EXPECT_TRUE(json_equal(battlepass_from(contract, &list),
                           parse_json(R"({"name": "Pass", "tier": 4, "xp_into_tier": 90,
                                          "xp_needed_next_tier": null, "total_tiers": null})")))
        << answer;
  }
  // A level without a number `xp` still counts as a tier; its XP is unknown.
  const json::value odd = parse_json(R"({"data": [{"uuid": "pass", "displayName": "Pass",
      "content": {"chapters": [{"levels": [{"xp": 1}, {"xp": 2}, {"xp": 3}, {"xp": 4},
                                          {"xp": "viel"}, {"xp": 6}]}]}}]})");
  EXPECT_TRUE(json_equal(battlepass_from(contract, &odd),
                         parse_json(R"({"name": "Pass", "tier": 4, "xp_into_tier": 90,
                                        "xp_needed_next_tier": null, "total_tiers": 6})")));
  // Without a definition id (the highest contract had none) nothing is looked up.
  const json::value list = parse_json(contract_list());
  EXPECT_TRUE(json_equal(battlepass_from({std::nullopt, 4, 90}, &list), tier_only));
}

}  // namespace
}  // namespace export_inventory
