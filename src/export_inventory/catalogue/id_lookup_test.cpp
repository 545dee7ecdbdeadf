#include "export_inventory/catalogue/id_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace export_inventory {
namespace {

// Identifiers that look almost like a canonical uuid must stay exactly themselves: each is its
// own key, found only by its own text, and given back unchanged.
TEST(IdLookup, KeepsEveryIdentifierExactly) {
  const std::vector<std::string> ids = {
      "0123abcd-4567-89ef-0a1b-2c3d4e5f6789",   // canonical
      "0123ABCD-4567-89EF-0A1B-2C3D4E5F6789",   // upper case
      "0123abcd-4567-89ef-0a1b-2c3d4e5f678",    // one digit short
      "0123abcd-4567-89ef-0a1b-2c3d4e5f67890",  // one digit more
      "0123abcd44567-89ef-0a1b-2c3d4e5f6789",   // a digit where a dash belongs
      "0123abcg-4567-89ef-0a1b-2c3d4e5f6789",   // not a hex digit
      "00000000-0000-0000-0000-000000000000",
      "ffffffff-ffff-ffff-ffff-ffffffffffff",
      "vandal-2",
      "",
  };
  id_lookup<int> map;
  for (std::size_t i = 0; i < ids.size(); ++i) map.assign(ids[i], map.add_record(int(i)));
  ASSERT_EQ(map.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ASSERT_NE(map.find(ids[i]), nullptr) << ids[i];
    EXPECT_EQ(*map.find(ids[i]), int(i)) << ids[i];
  }
  EXPECT_FALSE(map.contains("0123abcd-4567-89ef-0a1b-2c3d4e5f6788"));
  EXPECT_FALSE(map.contains("Vandal-2"));

  std::vector<std::pair<std::string, int>> visited;
  map.for_each([&](std::string_view id, int record) { visited.emplace_back(id, record); });
  std::sort(visited.begin(), visited.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  ASSERT_EQ(visited.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(visited[i].first, ids[i]);
}

TEST(IdLookup, SharedRecordsAndReassignment) {
  id_lookup<std::string> map;
  const auto vandal = map.add_record("Vandal");
  const auto phantom = map.add_record("Phantom");
  map.assign("11111111-1111-1111-1111-111111111111", vandal);
  map.assign("22222222-2222-2222-2222-222222222222", vandal);
  map.assign("odd-id", vandal);
  EXPECT_EQ(map.find("11111111-1111-1111-1111-111111111111"),
            map.find("22222222-2222-2222-2222-222222222222"));

  map.assign("22222222-2222-2222-2222-222222222222", phantom);
  map.assign("odd-id", phantom);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(*map.find("11111111-1111-1111-1111-111111111111"), "Vandal");
  EXPECT_EQ(*map.find("22222222-2222-2222-2222-222222222222"), "Phantom");
  EXPECT_EQ(*map.find("odd-id"), "Phantom");
  EXPECT_TRUE(id_lookup<std::string>().empty());
}

}  // namespace
}  // namespace export_inventory
