#include "zelvo_analytics/cli.h"

#include <boost/json/monotonic_resource.hpp>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/error_boundary.h"
#include "common/json.h"
#include "common/paths.h"
#include "zelvo_analytics/analysis.h"
#include "zelvo_analytics/player_table.h"

namespace zelvo_analytics {

int run_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const std::string path = argc > 1 ? argv[1] : DEFAULT_MATCH_FILE;
  std::string text;
  try {
    // A folder opens like a file on POSIX and reads as empty; it is not a readable document.
    // The argument is UTF-8; on Windows a plain path(std::string) would read it as ANSI.
    const std::filesystem::path file = common::path_from_utf8(path);
    if (std::filesystem::is_directory(file)) throw std::runtime_error("is a folder");
    text = common::read_file(file);
  } catch (const std::exception&) {
    err << "Fehler: Die Datei \"" << path << "\" konnte nicht gelesen werden.\n";
    return 1;
  }
  std::optional<boost::json::value> doc = common::try_parse_json(text);
  if (!doc || !doc->is_object()) {
    err << "Fehler: Die Datei \"" << path << "\" enthält kein JSON-Objekt.\n";
    return 1;
  }
  try {
    // The records live only while the table is written: an arena of this scope holds them.
    boost::json::monotonic_resource arena;
    out << format_player_table(analyze_all(*doc, &arena));
  } catch (const match_document_error& e) {
    err << "Fehler: " << e.what() << "\n";
    return 1;
  } catch (...) {
    err << common::current_error_report().text << "\n";
    return 1;
  }
  out.flush();
  return 0;
}

}  // namespace zelvo_analytics
