#pragma once
// The operations that wrap the exporter, the coach, the update check and the client's region. None
// of them throws: failures become the error records the pages expect.

#include <boost/json/object.hpp>
#include <functional>
#include <optional>
#include <string>

#include "valorant_zelvo_app/coach_loader.h"

namespace valorant_zelvo_app {

using progress_callback = std::function<void(const std::string&)>;

// The region code as the services want it: "eu" when missing or empty; otherwise trimmed of
// white space and lower-cased (so blanks only give the empty text).
std::string _clean_region(const std::optional<std::string>& region);

// The snapshot for the cleaned region. Each progress text is printed as one line on standard
// output (flushed at once) and then handed to `progress`, when set. A common::UserError becomes
// {"error": its message}; any other failure {"error": "Unerwarteter Fehler: " + description}.
boost::json::object export_inventory_data(const std::optional<std::string>& region,
                                          const progress_callback& progress = {});

// The coach overview for the cleaned region, from `coach`. Not loaded:
// {"ok": false, "error": "Coach-Modul konnte nicht geladen werden."}. A common::UserError
// becomes {"ok": false, "error": its message}, any other failure
// {"ok": false, "error": "Unerwarteter Fehler: " + description}.
boost::json::object coach_get_overview(const std::optional<std::string>& region,
                                       const coach_module& coach = app_coach());

// The match history of the coach, from the store alone (no Riot Client needed): the list of
// stored matches and the evaluation of one (zelvo_coach/match_history.h has the records). The
// region is cleaned as for the overview. Neither throws; failures become coach error records, and
// without the coach both answer as coach_get_overview.
boost::json::object coach_list_matches(const std::optional<std::string>& region,
                                       const coach_module& coach = app_coach());
boost::json::object coach_get_match(const std::optional<std::string>& region,
                                    const std::optional<std::string>& match_id,
                                    const coach_module& coach = app_coach());

// The update check's record (see client/update_check.h), unchanged except for a download_url
// that is not an https link (ASCII case ignored): the pages open that address, which comes from
// the network, so anything else is replaced by the download page address
// (client::download_page_url()).
boost::json::object check_for_update();

// The region the running game was started for, so the page can preselect it:
// {"region": "eu"}, or {"region": null} when no client runs or it tells no region. Reads the
// lockfile and the local API (client::detect_client_region); never throws.
boost::json::object get_client_region();

}  // namespace valorant_zelvo_app
