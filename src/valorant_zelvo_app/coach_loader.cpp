#include "valorant_zelvo_app/coach_loader.h"

#include "zelvo_coach/match_history.h"
#include "zelvo_coach/match_store.h"
#include "zelvo_coach/overview.h"

namespace valorant_zelvo_app {

coach_module load_coach() {
  // The coach is linked into the program; a build without it would return a module with an
  // empty build_overview and its reason here, and nothing else in the program changes.
  coach_module coach;
  coach.build_overview = [](std::string_view region) {
    return zelvo_coach::build_overview(region);
  };
  coach.build_offline_overview = [](std::string_view puuid, std::string_view riot_id) {
    return zelvo_coach::build_offline_overview(puuid, riot_id);
  };
  coach.list_matches = [](std::string_view region) { return zelvo_coach::list_matches(region); };
  coach.get_match = [](std::string_view region, std::string_view match_id) {
    return zelvo_coach::get_match(region, match_id);
  };
  coach.forget_player = [](std::string_view puuid, const std::function<void()>& before_commit) {
    zelvo_coach::sqlite_connection con = zelvo_coach::_db();
    const int64_t removed = zelvo_coach::forget_player(con, puuid);
    before_commit();
    con.commit();
    return removed;
  };
  return coach;
}

const coach_module& app_coach() {
  static const coach_module coach = load_coach();
  return coach;
}

}  // namespace valorant_zelvo_app
