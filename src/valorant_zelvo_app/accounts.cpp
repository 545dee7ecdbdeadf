#include "valorant_zelvo_app/accounts.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "common/error_boundary.h"
#include "common/errors.h"
#include "common/output_line.h"
#include "common/paths.h"
#include "export_inventory/ranking/check_history.h"
#include "export_inventory/snapshot/saved_snapshots.h"
#include "valorant_zelvo_app/error_records.h"

namespace valorant_zelvo_app {

namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
namespace ei = export_inventory;

constexpr const char* MALFORMED_ID = "Ungültige Konto-Kennung.";
constexpr const char* UNKNOWN_ACCOUNT = "Dieses Konto ist auf diesem Computer nicht bekannt.";

bool well_formed(const std::optional<std::string>& puuid) {
  return puuid && ei::is_safe_puuid(*puuid);
}

}  // namespace

json::object list_accounts() {
  json::object out;
  out["accounts"] = ei::list_saved_accounts(common::print_line);
  return out;
}

json::object get_saved_snapshot(const std::optional<std::string>& puuid) {
  if (!well_formed(puuid)) return error_record(MALFORMED_ID);
  try {
    return ei::load_saved_snapshot(*puuid, common::print_line);
  } catch (...) {
    return error_record(common::current_error_report().text);
  }
}

json::object get_value_history(const std::optional<std::string>& puuid) {
  if (!well_formed(puuid)) return error_record(MALFORMED_ID);
  try {
    if (!ei::find_saved_account(*puuid)) return error_record(UNKNOWN_ACCOUNT);
    json::object out;
    out["puuid"] = *puuid;
    out["points"] = ei::value_history(*puuid);
    return out;
  } catch (...) {
    return error_record(common::current_error_report().text);
  }
}

json::object coach_get_offline_overview(const std::optional<std::string>& puuid,
                                        const coach_module& coach) {
  if (!coach.loaded() || !coach.build_offline_overview) {
    return coach_error_record(COACH_NOT_LOADED);
  }
  if (!well_formed(puuid)) return coach_error_record(MALFORMED_ID);
  try {
    const std::optional<json::object> account = ei::find_saved_account(*puuid);
    if (!account) return coach_error_record(UNKNOWN_ACCOUNT);
    return coach.build_offline_overview(*puuid, account->at("riot_id").get_string());
  } catch (...) {
    return coach_error_record(common::current_error_report().text);
  }
}

json::object forget_account(const std::optional<std::string>& puuid, const json::value& with_coach,
                            const coach_module& coach) {
  if (!well_formed(puuid)) return error_record(MALFORMED_ID);
  if (!with_coach.is_null() && !with_coach.is_bool()) {
    return error_record("Ungültige Angabe für die Coach-Daten.");
  }
  const bool coach_rows = with_coach.is_bool() && with_coach.get_bool();
  if (coach_rows && (!coach.loaded() || !coach.forget_player)) {
    return error_record(COACH_NOT_LOADED);
  }
  try {
    if (!ei::find_saved_account(*puuid)) return error_record(UNKNOWN_ACCOUNT);
    const fs::path file = *ei::saved_snapshot_path(*puuid);
    // Moved aside, not removed: until the rows and the history are gone, every step can still be
    // undone. The name does not end in ".json", so the list no longer shows the account.
    fs::path aside = file;
    aside += ".forget-" + std::to_string(common::current_process_id());
    fs::rename(file, aside);

    std::optional<std::string> previous_history;
    int64_t removed = 0;
    try {
      auto forget_history = [&] { previous_history = ei::remove_account_from_history(*puuid); };
      if (coach_rows) {
        removed = coach.forget_player(*puuid, forget_history);
      } else {
        forget_history();
      }
    } catch (...) {
      std::error_code ignored;
      if (previous_history) {
        try {
          common::write_file_atomic(ei::history_path(), *previous_history);
        } catch (const std::exception&) {
          // The history stays without the account; the snapshot still comes back below.
        }
      }
      fs::rename(aside, file, ignored);
      throw;
    }
    std::error_code ignored;
    fs::remove(aside, ignored);

    json::object out;
    out["success"] = true;
    out["removed_matches"] = removed;
    return out;
  } catch (...) {
    return error_record("Konto konnte nicht vergessen werden: " +
                        common::current_error_description());
  }
}

}  // namespace valorant_zelvo_app
