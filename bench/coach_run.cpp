// One coach call as its own process, for the latency rows of the benchmark table: `sync` runs
// one synchronisation (sync_matches), `overview` the whole overview (build_overview), for the
// region "eu" against the services the ZELVO_* settings name, in the data folder of HOME.
// Prints the number of new matches (sync) or the overview's match count, and exits 0; a failure
// prints its message on standard error and exits 1.

#include <exception>
#include <iostream>
#include <string_view>

#include "common/json.h"
#include "common/settings.h"
#include "zelvo_coach/overview.h"
#include "zelvo_coach/sync.h"

int main(int argc, char** argv) {
  common::use_settings(common::settings_from_environment());
  const std::string_view what = argc > 1 ? argv[1] : "";
  try {
    if (what == "sync") {
      std::cout << zelvo_coach::sync_matches("eu").new_matches << "\n";
      return 0;
    }
    if (what == "overview") {
      std::cout << common::get_int(zelvo_coach::build_overview("eu"), "match_count", -1) << "\n";
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: zelvo_coach_run sync|overview\n";
  return 2;
}
