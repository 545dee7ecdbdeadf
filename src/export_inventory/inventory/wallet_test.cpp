/*
 * Checks wallet_from on parsed answers, without a session or network: each case pairs an answer
 * with the full wallet record it must give.
 */
#include "export_inventory/inventory/wallet.h"

#include <gtest/gtest.h>

#include "common/json.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

using common::parse_json;
using test_support::json_equal;

// The first case files 1000 and 20 under their own keys and picks 12 over 5 from the rest. The
// second puts the larger balance first, so taking the last one would fail. VP sent as the text
// "1000" stays at 0.
TEST(WalletFrom, ListedCurrenciesByKeyAndTheLargestOtherBalanceAsKingdomCredits) {
  struct {
    const char* name;
    const char* answer;
    const char* wallet;
  } cases[] = {
      {"two other currencies", R"({"Balances": {
         "e59aa87c-4cbf-517a-5983-6e81511be9b7": 20, "c-small": 5,
         "85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741": 1000, "c-large": 12}})",
       R"({"vp": 1000, "radianite": 20, "kingdom_credits": 12})"},
      {"larger one first", R"({"Balances": {"c-large": 4575, "c-small": 2}})",
       R"({"vp": 0, "radianite": 0, "kingdom_credits": 4575})"},
      {"no Balances", R"({"Subject": "p"})", R"({"vp": 0, "radianite": 0, "kingdom_credits": 0})"},
      {"null Balances", R"({"Balances": null})",
       R"({"vp": 0, "radianite": 0, "kingdom_credits": 0})"},
      {"amounts that are no numbers are ignored",
       R"({"Balances": {"85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741": "1000", "c": null, "d": 3}})",
       R"({"vp": 0, "radianite": 0, "kingdom_credits": 3})"},
      {"a negative other balance stays below the start of 0", R"({"Balances": {"c": -5}})",
       R"({"vp": 0, "radianite": 0, "kingdom_credits": 0})"},
  };
  // The whole record is compared, so keys without a balance must be present as 0.
  for (const auto& c : cases) {
    EXPECT_TRUE(json_equal(wallet_from(parse_json(c.answer)), parse_json(c.wallet))) << c.name;
  }
}

}  // namespace
}  // namespace export_inventory
