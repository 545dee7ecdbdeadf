#pragma once
// The operations of the accounts known on this machine: the list, the last saved snapshot of
// one account (the locker the pages show while the Riot Client is not running), its value over
// time, the coach's stored matches without synchronising, and forgetting an account.
//
// A puuid from a page is only ever compared with the list of saved snapshots; it never becomes
// a path by itself. None of these throws: a malformed argument or an unknown account gives an
// error record ({"error"}, or {"ok": false, "error"} for the coach) and nothing else happens.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <string>

#include "valorant_zelvo_app/coach_loader.h"

namespace valorant_zelvo_app {

// {"accounts": [{puuid, riot_id, region, exported_at, saved_at, total_value_vp}, ...]}, the
// account saved last first. Damaged files are left out (a warning line each).
boost::json::object list_accounts();

// The saved snapshot of the account, as the export returned it then. Errors: "Ungültige
// Konto-Kennung." (missing or malformed puuid), "Für dieses Konto ist kein Spind gespeichert.",
// "Der gespeicherte Spind dieses Kontos ist beschädigt.".
boost::json::object get_saved_snapshot(const std::optional<std::string>& puuid);

// {"puuid", "points": [{date, total_value_vp}, ...]} from the check history, oldest first.
// Errors: "Ungültige Konto-Kennung." (missing or malformed puuid), "Dieses Konto ist auf diesem
// Computer nicht bekannt." (no saved snapshot of it).
boost::json::object get_value_history(const std::optional<std::string>& puuid);

// The coach overview of the account's stored matches, without synchronising (`new` 0), with the
// Riot ID of its saved snapshot. Coach error records: "Coach-Modul konnte nicht geladen
// werden.", "Ungültige Konto-Kennung.", "Dieses Konto ist auf diesem Computer nicht bekannt.".
boost::json::object coach_get_offline_overview(const std::optional<std::string>& puuid,
                                               const coach_module& coach = app_coach());

// Forgets the account: its saved snapshot, its check-history entries and, when `with_coach` is
// true, its rows in the coach's store, all or none: the snapshot is first moved aside, then the
// rows are deleted and the history rewritten inside one database transaction, and only after the
// commit is the moved snapshot removed; a failure on the way puts the history and the snapshot
// back. `with_coach`: absent or null means false; anything but a boolean is an error. Result:
// {"success": true, "removed_matches": n} or {"error"} ("Ungültige Konto-Kennung.", "Dieses
// Konto ist auf diesem Computer nicht bekannt.", "Ungültige Angabe für die Coach-Daten.",
// "Coach-Modul konnte nicht geladen werden.", or "Konto konnte nicht vergessen werden: " + the
// failure's description).
boost::json::object forget_account(const std::optional<std::string>& puuid,
                                   const boost::json::value& with_coach,
                                   const coach_module& coach = app_coach());

}  // namespace valorant_zelvo_app
