/*
 * Checks the indexing by uuid on literal answers, covering duplicates and malformed lists.
 */
#include "export_inventory/inventory/loadout_catalogues.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/json.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

using common::parse_json;
using test_support::json_equal;

// Three entries become two: the second "a" replaces "Erst" with "Neu", and "b" needs no name to be
// kept.
TEST(EntriesByUuidFrom, MapsEveryEntryByUuidAndALaterEntryWins) {
  auto entries = entries_by_uuid_from(parse_json(R"({"data": [
    {"uuid": "a", "displayName": "Erst"}, {"uuid": "b"}, {"uuid": "a", "displayName": "Neu"}]})"));
  EXPECT_TRUE(json_equal(entries, parse_json(R"({"a": {"uuid": "a", "displayName": "Neu"},
                                                 "b": {"uuid": "b"}})")));
}

TEST(EntriesByUuidFrom, MalformedListsFail) {
  // The bare array covers an answer that is no object. In the fourth case a valid first entry does
  // not save the list, and a numeric `uuid` is not converted to text.
  for (const char* answer : {R"({"data": null})", R"({"status": 200})", R"([])",
                             R"({"data": [{"uuid": "a"}, {"displayName": "ohne uuid"}]})",
                             R"({"data": [{"uuid": 7}]})"}) {
    EXPECT_THROW(entries_by_uuid_from(parse_json(answer)), std::runtime_error) << answer;
  }
}

}  // namespace
}  // namespace export_inventory
