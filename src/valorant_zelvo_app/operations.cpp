#include "valorant_zelvo_app/operations.h"

#include <exception>

#include "client/service_urls.h"
#include "client/session.h"
#include "client/update_check.h"
#include "common/error_boundary.h"
#include "common/output_line.h"
#include "common/text.h"
#include "export_inventory/snapshot/build_snapshot.h"
#include "valorant_zelvo_app/error_records.h"

namespace valorant_zelvo_app {

namespace {

namespace json = boost::json;

}  // namespace

// For example, " KR " becomes "kr".
std::string _clean_region(const std::optional<std::string>& region) {
  if (!region || region->empty()) return "eu";
  return common::to_lower_ascii(common::trim(*region));
}

json::object export_inventory_data(const std::optional<std::string>& region,
                                   const progress_callback& progress) {
  try {
    std::string code = _clean_region(region);
    return export_inventory::build_snapshot(code, [&progress](const std::string& text) {
      common::print_line(text);
      if (progress) progress(text);
    });
  } catch (...) {
    return error_record(common::current_error_report().text);
  }
}

json::object coach_get_overview(const std::optional<std::string>& region,
                                const coach_module& coach) {
  if (!coach.loaded()) return coach_error_record(COACH_NOT_LOADED);
  try {
    return coach.build_overview(_clean_region(region));
  } catch (...) {
    return coach_error_record(common::current_error_report().text);
  }
}

json::object coach_list_matches(const std::optional<std::string>& region,
                                const coach_module& coach) {
  if (!coach.loaded()) return coach_error_record(COACH_NOT_LOADED);
  try {
    return coach.list_matches(_clean_region(region));
  } catch (...) {
    return coach_error_record(common::current_error_report().text);
  }
}

json::object coach_get_match(const std::optional<std::string>& region,
                             const std::optional<std::string>& match_id,
                             const coach_module& coach) {
  if (!coach.loaded()) return coach_error_record(COACH_NOT_LOADED);
  try {
    return coach.get_match(_clean_region(region), match_id.value_or(""));
  } catch (...) {
    return coach_error_record(common::current_error_report().text);
  }
}

json::object check_for_update() {
  json::object out = client::check_for_update();
  // The address comes from the network and the pages open it: only an https link is passed
  // on; anything else (http, file:, javascript:) becomes the program's own download page.
  if (json::value* url = out.if_contains("download_url"); url && url->is_string()) {
    if (!common::starts_with(common::to_lower_ascii(url->get_string()), "https://")) {
      *url = client::download_page_url();
    }
  }
  return out;
}

json::object get_client_region() {
  json::object out;
  try {
    std::optional<std::string> region = client::detect_client_region();
    out["region"] = region ? json::value(json::string(*region)) : json::value(nullptr);
  } catch (...) {
    out["region"] = nullptr;  // only a failed allocation gets here; the page then asks
  }
  return out;
}

}  // namespace valorant_zelvo_app
