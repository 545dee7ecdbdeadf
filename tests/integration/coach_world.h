#pragma once
// The coach's integration tests: the emulator with the generated small world (its catalogue
// and client), whose match history a test replaces with matches it writes itself.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "emulator/generator/generate.h"
#include "support/coach_test_documents.h"
#include "support/emulator_fixture.h"

namespace coach_testing {

using zelvo_coach::test_docs::make_match;
using zelvo_coach::test_docs::match_plan;

class coach_world : public test_support::emulator_test {
 protected:
  std::string puuid;

  void SetUp() override {
    emulator_test::SetUp();
    emulator::generate_world(world, 7, emulator::world_size::small);
    puuid =
        common::get_string(common::parse_json(common::read_file(world / "world.json")), "puuid");
  }

  // The i-th match of a history: one hour older for each step, queues in a fixed rotation.
  match_plan planned_match(int i, std::string queue = "") const {
    static const char* QUEUES[] = {"competitive", "unrated", "swiftplay", "premier", "deathmatch"};
    match_plan s;
    s.id = "m-" + std::to_string(1000 + i);
    s.puuid = puuid;
    s.start_ms = 1747771200000 - int64_t{i} * 3600000;
    s.queue = queue.empty() ? QUEUES[i % 5] : queue;
    // As the services record it: no competitive tier outside the ranked queues.
    if (s.queue == "unrated" || s.queue == "swiftplay" || s.queue == "deathmatch") s.tier = 0;
    s.won = i % 3 != 0;
    s.kills = 10 + i;
    return s;
  }

  std::vector<match_plan> planned_matches(int n) const {
    std::vector<match_plan> out;
    for (int i = 0; i < n; ++i) out.push_back(planned_match(i));
    return out;
  }

  void write_match(const match_plan& s) { write_document(s.id, make_match(s)); }

  void write_document(const std::string& id, const boost::json::value& doc) {
    test_support::write_world_file(world, "pd/eu/match-details/v1/matches/" + id + ".json",
                                   common::to_json_compact(doc));
  }

  // Writes the documents and lists them, newest first, as the player's match history.
  void write_history(const std::vector<match_plan>& listed, bool with_documents = true) {
    boost::json::array history;
    for (const match_plan& s : listed) {
      if (with_documents) write_match(s);
      history.push_back(boost::json::object{
          {"MatchID", s.id}, {"GameStartTime", s.start_ms}, {"QueueID", s.queue}});
    }
    test_support::write_world_file(
        world, "pd/eu/match-history/v1/history/" + puuid + ".json",
        common::to_json_compact(boost::json::object{{"Subject", puuid}, {"History", history}}));
  }

  // The match ids whose documents were requested, in order.
  std::vector<std::string> detail_requests() const {
    const std::string prefix = "/pd/eu/match-details/v1/matches/";
    std::vector<std::string> ids;
    for (const auto& r : server->requests()) {
      if (r.path.rfind(prefix, 0) == 0) ids.push_back(r.path.substr(prefix.size()));
    }
    return ids;
  }

  static std::vector<std::string> ids_of(const std::vector<match_plan>& listed, size_t from,
                                         size_t to) {
    std::vector<std::string> ids;
    for (size_t i = from; i < to; ++i) ids.push_back(listed[i].id);
    return ids;
  }
};

}  // namespace coach_testing
