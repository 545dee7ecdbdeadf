/*
 * Checks the agent counting on literal JSON, without session, cache or network. One test varies
 * the owned ids against a fixed list, the other varies the list itself, including answers that
 * must throw.
 */
#include "export_inventory/inventory/agent_progress.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/json.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;
using test_support::json_equal;

// Eight playable agents, the five starters among them.
const char* AGENTS = R"({"data": [
  {"uuid": "brimstone", "displayName": "Brimstone"}, {"uuid": "jett", "displayName": "Jett"},
  {"uuid": "omen", "displayName": "Omen"}, {"uuid": "phoenix", "displayName": "Phoenix"},
  {"uuid": "sage", "displayName": "Sage"}, {"uuid": "sova", "displayName": "Sova"},
  {"uuid": "reyna", "displayName": "Reyna"}, {"displayName": "Unfertig"}]})";

// The last entry of AGENTS has no `uuid` and is no starter, so each row also shows that such an
// entry is tolerated and counted in the total of 8.
TEST(AgentProgressFrom, StartersCountWithTheOwnedIds) {
  // Each expected count is the five starters plus the new distinct ids: "jett" adds nothing and
  // "omen" one, giving 6; "omen" and "reyna" give 7 however often "omen" appears.
  struct {
    const char* name;
    const char* owned_ids;
    int64_t owned;
  } cases[] = {
      {"failed entitlement read", "[]", 5},
      {"a starter also entitled counts once", R"(["jett", "omen"])", 6},
      {"an id the catalogue does not know still counts", R"(["omen", "new-agent"])", 7},
      {"ids listed twice count once", R"(["omen", "omen", "reyna"])", 7},
  };
  for (const auto& c : cases) {
    const json::array ids = parse_json(c.owned_ids).as_array();
    EXPECT_TRUE(json_equal(agent_progress_from(parse_json(AGENTS), ids),
                           json::object{{"owned", c.owned}, {"total", 8}}))
        << c.name;
  }
}

TEST(AgentProgressFrom, StartersAreMatchedByTheirExactEnglishName) {
  const auto agents = parse_json(R"({"data": [{"uuid": "j", "displayName": "jett"},
                                              {"uuid": "s", "displayName": "Sage "}]})");
  // Lower case and a trailing space both prevent a match, so nothing is owned while both entries
  // count.
  EXPECT_TRUE(
      json_equal(agent_progress_from(agents, {}), parse_json(R"({"owned": 0, "total": 2})")));
  // A matched starter needs its `uuid`, unlike other agents.
  EXPECT_THROW(agent_progress_from(parse_json(R"({"data": [{"displayName": "Sova"}]})"), {}),
               std::runtime_error);
  EXPECT_THROW(agent_progress_from(parse_json(R"({"status": 200})"), {}), std::runtime_error);
}

}  // namespace
}  // namespace export_inventory
