// The exporter's command line: asks for the region, runs the snapshot pipeline with its progress
// on standard output, prints the total value and writes inventory_snapshot.json.

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "client/session.h"
#include "common/console.h"
#include "common/error_boundary.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/text.h"
#include "export_inventory/snapshot/build_snapshot.h"

int main() {
  common::use_utf8_console();
  common::use_settings(common::settings_from_environment());
  std::cout << "Valorant Inventory Exporter\n" << std::string(28, '-') << "\n";
  std::cout << "Deine Region eingeben (na / eu / ap / kr / latam / br): " << std::flush;
  std::string line;
  std::getline(std::cin, line);
  std::string region = common::to_lower_ascii(common::trim(line));
  // Nothing typed: the region the running game was started for, when it tells one.
  if (region.empty()) region = client::detect_client_region().value_or("");

  boost::json::object snapshot;
  try {
    snapshot = export_inventory::build_snapshot(
        region, [](const std::string& text) { std::cout << text << std::endl; });
  } catch (...) {
    const common::error_report error = common::current_error_report();
    std::cerr << error.text << std::endl;
    return error.user_error ? 1 : 2;
  }

  std::cout << "\nGeschaetzter Gesamtwert deines Zelvoes: "
            << common::group_thousands_de(common::get_int(snapshot, "total_value_vp")) << " VP\n";

  const std::filesystem::path file = std::filesystem::absolute("inventory_snapshot.json");
  try {
    // Written beside and renamed over the old file, so a run that dies while writing leaves the
    // previous snapshot whole. Line breaks as in text mode (CR LF on Windows), as the players'
    // editors expect.
    common::write_file_atomic(file, common::native_line_ends(common::to_json_pretty(snapshot)));
  } catch (const std::exception&) {
    std::cerr << "Fehler: " << common::path_to_utf8(file) << " konnte nicht geschrieben werden."
              << std::endl;
    return 2;
  }
  std::cout << "\nFertig! Snapshot gespeichert unter: " << common::path_to_utf8(file) << "\n"
            << "Diese Datei kannst du im nächsten Schritt auf die Webseite hochladen." << std::endl;
  return 0;
}
