/*
 * Checks the two skin counts on literal JSON and a small tier map, without cache or network. The
 * tests show that the owned count and the total draw on separate inputs, and that only a missing
 * skin list is an error.
 */
#include "export_inventory/inventory/collection_progress.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/json.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

using common::parse_json;
using test_support::json_equal;

// Two paid tiers, one without an icon since only the name matters to the count, and one tier that
// is known but not paid.
const content_tier_map TIERS = {
    {"t-select", {"Select Edition", std::nullopt}},
    {"t-ultra", {"Ultra Edition", "ultra.png"}},
    {"t-battlepass", {"Battlepass Edition", "bp.png"}},
};

// Two sold skins; a battle-pass skin, one without rarity, one with an empty and one with an
// unknown rarity do not count.
const char* SKINS = R"({"data": [
  {"uuid": "s1", "contentTierUuid": "t-select"}, {"uuid": "s2", "contentTierUuid": "t-ultra"},
  {"uuid": "s3", "contentTierUuid": "t-battlepass"}, {"uuid": "s4", "contentTierUuid": null},
  {"uuid": "s5", "contentTierUuid": ""}, {"uuid": "s6", "contentTierUuid": "t-unknown"},
  {"uuid": "s7"}]})";

// The total is 2, from s1 and s2. The owned count is 3: "a" twice, because repeated ids are not
// merged, and "b" once. The null, missing and battle-pass tiers add nothing, nor does the buddy,
// although its tier is a paid one.
TEST(CollectionProgressFrom, CountsSoldSkinsAndEveryOwnedLevelOfASoldRarity) {
  const auto inventory = parse_json(R"({"skin_levels": [
    {"id": "a", "tier": "Ultra Edition"}, {"id": "a", "tier": "Ultra Edition"},
    {"id": "b", "tier": "Select Edition"}, {"id": "c", "tier": null},
    {"id": "d", "tier": "Battlepass Edition"}, {"id": "e"}],
    "buddies": [{"id": "f", "tier": "Ultra Edition"}]})")
                             .as_object();
  EXPECT_TRUE(json_equal(collection_progress_from(parse_json(SKINS), inventory, TIERS),
                         parse_json(R"({"owned": 3, "total": 2})")));
}

TEST(CollectionProgressFrom, WithoutPaidTiersOrOwnedSkinsTheCountsAreZero) {
  // This entry has no `id`, which the count does not need.
  const auto inventory = parse_json(R"({"skin_levels": [{"tier": "Select Edition"}]})");
  // An empty inventory leaves the total untouched.
  EXPECT_TRUE(json_equal(collection_progress_from(parse_json(SKINS), {}, TIERS),
                         parse_json(R"({"owned": 0, "total": 2})")));
  // The owned count goes by the inventory's tier names, the total by the tier map.
  EXPECT_TRUE(json_equal(collection_progress_from(parse_json(SKINS), inventory.as_object(), {}),
                         parse_json(R"({"owned": 1, "total": 0})")));
  EXPECT_TRUE(json_equal(collection_progress_from(parse_json(SKINS), {}, {}),
                         parse_json(R"({"owned": 0, "total": 0})")));
  // A null `data` throws even though the owned count could still be made.
  EXPECT_THROW(collection_progress_from(parse_json(R"({"data": null})"), {}, TIERS),
               std::runtime_error);
}

}  // namespace
}  // namespace export_inventory
