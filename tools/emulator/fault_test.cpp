#include <gtest/gtest.h>

#include <stdexcept>

#include "common/json.h"
#include "emulator/emulator.h"
#include "emulator/fault_table.h"

namespace emulator {
namespace {

TEST(glob_match, stars_cross_slashes_and_question_marks_take_one_character) {
  // The "wallets" row shows that literal text between stars must match exactly. The row with many
  // stars lacks the final "b", which would send a matcher that retries every star into a huge
  // search; this one retries only the last.
  struct {
    const char* glob;
    const char* text;
    bool match;
  } cases[] = {
      {"/pd/*/store/v1/wallet/*", "/pd/eu/store/v1/wallet/abc", true},
      {"/pd/*/store/v1/wallet/*", "/pd/eu/store/v1/wallets/abc", false},
      {"/pd/*", "/pd/eu/match-details/v1/matches/m1", true},
      {"*", "/anything/at/all", true},
      {"/images/*.png", "/images/skins/a.png", true},
      {"/images/*.png", "/images/skins/a.png.txt", false},
      {"/a?c", "/abc", true},
      {"/a?c", "/ac", false},
      {"/exact", "/exact", true},
      {"/exact", "/exactly", false},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(glob_match(c.glob, c.text), c.match) << c.glob << " ~ " << c.text;
}

TEST(fault_parse, command_line_forms) {
  fault f = fault::parse("get /pd/*/store/v1/wallet/* status=503 retry-after=2");
  EXPECT_EQ(f.method, "GET");
  EXPECT_EQ(f.path, "/pd/*/store/v1/wallet/*");
  EXPECT_TRUE(f.steps.empty());
  EXPECT_EQ(f.then.kind, fault_kind::status);
  EXPECT_EQ(f.then.status, 503);
  EXPECT_EQ(f.retry_after_s, 2);
  EXPECT_TRUE(f.matches("GET", "/pd/eu/store/v1/wallet/p1"));
  EXPECT_FALSE(f.matches("POST", "/pd/eu/store/v1/wallet/p1"));

  fault seq = fault::parse("* /x sequence=503,drop,not-json,200 delay=250");
  ASSERT_EQ(seq.steps.size(), 4u);
  EXPECT_EQ(seq.steps[0].kind, fault_kind::status);
  EXPECT_EQ(seq.steps[1].kind, fault_kind::drop);
  EXPECT_EQ(seq.steps[2].kind, fault_kind::not_json);
  EXPECT_EQ(seq.steps[3].kind, fault_kind::pass);
  EXPECT_EQ(seq.then.kind, fault_kind::pass);
  EXPECT_EQ(seq.delay.count(), 250);
  EXPECT_TRUE(seq.matches("DELETE", "/x"));

  EXPECT_EQ(fault::parse("GET /u drop").then.kind, fault_kind::drop);
  EXPECT_EQ(fault::parse("GET /u not-json").then.kind, fault_kind::not_json);
  EXPECT_EQ(fault::parse("GET /u wrong-shape").then.kind, fault_kind::wrong_shape);
  EXPECT_EQ(fault::parse("GET /u sequence=wrong-shape,ok").steps[0].kind, fault_kind::wrong_shape);
  const fault moved = fault::parse("GET /images/* redirect=http://127.0.0.1:9/a.png?x=1");
  EXPECT_EQ(moved.then.kind, fault_kind::redirect);
  EXPECT_EQ(moved.then.location, "http://127.0.0.1:9/a.png?x=1");

  for (const char* bad : {"", "GET /x", "GET /x status=", "GET /x status=abc", "GET /x status=99",
                          "GET /x bogus", "GET x status=500", "GET /x retry-after=3",
                          "GET /x sequence=503,,200", "GET /x redirect="}) {
    EXPECT_THROW(fault::parse(bad), std::invalid_argument) << bad;
  }
}

TEST(fault_table, sequences_count_per_switch_and_the_latest_switch_wins) {
  fault_table table;
  table.set(fault::parse("GET /a sequence=503,503,200"));
  // Reduces a decision to its status, with 0 for every other kind. Each call also uses up a step,
  // so adding or removing a call shifts the results after it.
  auto kinds = [&](const char* path) {
    auto d = table.decide("GET", path);
    return d.action.kind == fault_kind::status ? d.action.status : 0;
  };
  EXPECT_EQ(kinds("/a"), 503);
  EXPECT_EQ(kinds("/a"), 503);
  // The third request meets the 200 step, which is stored as pass; the fourth is past the end and
  // falls to `then`. Both read as 0.
  EXPECT_EQ(kinds("/a"), 0);
  EXPECT_EQ(kinds("/a"), 0);
  EXPECT_EQ(kinds("/b"), 0);

  table.set(fault::parse("GET /* status=500"));
  table.set(fault::parse("GET /b status=502"));
  EXPECT_EQ(kinds("/b"), 502);
  EXPECT_EQ(kinds("/a"), 500);
  table.set(fault::parse("GET /* status=504"));  // replaces the switch and moves it last
  EXPECT_EQ(kinds("/b"), 504);
  table.clear();
  EXPECT_EQ(kinds("/b"), 0);

  // Built in code: the method is compared without regard to case.
  table.set(fault{.method = "get", .path = "/c", .then = {fault_kind::status, 418}});
  EXPECT_EQ(kinds("/c"), 418);
}

TEST(fault_table, faults_json_documents) {
  auto list = faults_from_json(common::parse_json(R"({"faults": [
    {"method": "GET", "path": "/pd/*", "status": 503, "retry_after": 1},
    {"path": "/images/*", "delay_ms": 40},
    {"path": "/u", "sequence": [503, "drop", "not-json", 200]},
    {"path": "/v", "drop": true},
    {"path": "/w", "not_json": true},
    {"path": "/x", "sequence": ["wrong-shape"]},
    {"path": "/y", "wrong_shape": true},
    {"path": "/z", "redirect": "https://example.org/z.png"}]})"));
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0].then.status, 503);
  EXPECT_EQ(list[0].retry_after_s, 1);
  EXPECT_EQ(list[1].method, "*");
  EXPECT_EQ(list[1].delay.count(), 40);
  EXPECT_EQ(list[2].steps.size(), 4u);
  EXPECT_EQ(list[3].then.kind, fault_kind::drop);
  EXPECT_EQ(list[4].then.kind, fault_kind::not_json);
  EXPECT_EQ(list[5].steps.at(0).kind, fault_kind::wrong_shape);
  EXPECT_EQ(list[6].then.kind, fault_kind::wrong_shape);
  EXPECT_EQ(list[7].then.kind, fault_kind::redirect);
  EXPECT_EQ(list[7].then.location, "https://example.org/z.png");

  for (const char* bad :
       {R"({"x": 1})", R"([{"status": 500}])", R"([{"path": "/a"}])",
        R"([{"path": "/a", "status": "x"}])", R"([{"path": "/a", "sequence": [true]}])",
        R"([{"path": "/a", "redirect": 5}])"}) {
    EXPECT_THROW(faults_from_json(common::parse_json(bad)), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace emulator
