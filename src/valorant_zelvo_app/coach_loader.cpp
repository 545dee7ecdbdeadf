#include "valorant_zelvo_app/coach_loader.h"

namespace valorant_zelvo_app {

coach_module load_coach() {
  // The coach is not part of this build yet. Once the zelvo_coach library exists, this becomes
  //   return {&zelvo_coach::build_overview, {}};
  // (plus zelvo_coach among the module's DEPS); nothing else in the program changes.
  coach_module coach;
  coach.load_error = "zelvo_coach ist in dieser Version nicht enthalten";
  return coach;
}

const coach_module& app_coach() {
  static const coach_module coach = load_coach();
  return coach;
}

}  // namespace valorant_zelvo_app
