#pragma once
// The optional coach. The program runs without it when it cannot be loaded; then the coach
// operations answer with their error record and everything else works.

#include <boost/json/object.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace valorant_zelvo_app {

struct coach_module {
  // The coach's overview for a cleaned region code; empty when the coach is not loaded. May
  // throw common::UserError or any other failure (the coach operation turns them into records).
  std::function<boost::json::object(std::string_view region)> build_overview;
  // The overview of the matches stored for a puuid, without synchronising (Riot ID as given);
  // empty when the coach is not loaded. Never throws (failures are its error record).
  std::function<boost::json::object(std::string_view puuid, std::string_view riot_id)>
      build_offline_overview;
  // The stored match list and one stored match's evaluation (zelvo_coach/match_history.h), for a
  // cleaned region code; empty when the coach is not loaded. They throw as build_overview.
  std::function<boost::json::object(std::string_view region)> list_matches;
  std::function<boost::json::object(std::string_view region, std::string_view match_id)> get_match;
  // Deletes the stored rows of a puuid in one write transaction, runs `before_commit` inside it
  // and commits; returns the number of rows deleted. When `before_commit` or the commit throws,
  // nothing of the rows is deleted and the failure passes on. Empty when not loaded.
  std::function<int64_t(std::string_view puuid, const std::function<void()>& before_commit)>
      forget_player;
  // Why the coach is not loaded (German description); empty when it is.
  std::string load_error;

  bool loaded() const { return static_cast<bool>(build_overview); }
};

// Loads the coach module. This is the one place where the coach is plugged in: when the
// zelvo_coach library joins the program, this function returns its build_overview. Never throws.
coach_module load_coach();

// The coach of this process: load_coach() on first use, the same record afterwards.
// Thread-safe.
const coach_module& app_coach();

}  // namespace valorant_zelvo_app
