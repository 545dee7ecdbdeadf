#include "client/region_message.h"

#include <gtest/gtest.h>

namespace {

TEST(WrongRegionMessage, NamesTheRegionAskedAndTheClientsWhereKnown) {
  EXPECT_EQ(client::wrong_region_message("kr", std::string("eu")),
            "Für dieses Konto gibt es in der Region „kr“ keine Daten. Dein Riot Client läuft in "
            "„eu“ – wähle diese Region.");
  // No region detected, or the one asked: nothing to point to.
  for (const std::optional<std::string>& detected :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("kr")}) {
    EXPECT_EQ(client::wrong_region_message("kr", detected),
              "Für dieses Konto gibt es in der Region „kr“ keine Daten. Wähle die Region, in der "
              "du spielst.");
  }
}

TEST(WrongRegionMessage, OnlyA404OfTheRegionIsOne) {
  struct row {
    std::optional<long> status;
    const char* body;
    bool wrong_region;
  };
  const row rows[] = {
      {404, R"({"httpStatus": 404, "errorCode": "RESOURCE_NOT_FOUND"})", true},
      {404, "", true},
      {404, R"({"httpStatus": 404, "errorCode": "UNKNOWN_CONTENT_VERSION"})", false},
      {403, R"({"errorCode": "RESOURCE_NOT_FOUND"})", false},
      {500, "", false},
      {std::nullopt, "", false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(client::is_wrong_region(common::RequestError("failed", r.status, r.body)),
              r.wrong_region)
        << r.status.value_or(0) << " " << r.body;
  }
  const client::session session("kr", {}, "", "v", std::string("eu"));
  EXPECT_NO_THROW(client::throw_if_wrong_region(common::RequestError("x", 500), session));
  try {
    client::throw_if_wrong_region(common::RequestError("x", 404), session);
    FAIL() << "no failure";
  } catch (const common::UserError& e) {
    EXPECT_EQ(std::string(e.what()), client::wrong_region_message("kr", std::string("eu")));
  }
}

}  // namespace
