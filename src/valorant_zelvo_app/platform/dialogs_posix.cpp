// The dialogs on Linux and other POSIX systems: zenity, started without a shell.

#include <stdexcept>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/settings.h"
#include "valorant_zelvo_app/platform/child_process.h"
#include "valorant_zelvo_app/platform/dialogs.h"

namespace valorant_zelvo_app::platform {

namespace {

namespace fs = std::filesystem;

fs::path existing_dir_or_home(const fs::path& dir) {
  std::error_code ec;
  if (!dir.empty() && fs::is_directory(dir, ec)) return dir;
  return common::home_dir();
}

// zenity answers 0 with the path on its standard output, 1 when the user cancelled or closed the
// dialog, anything else when it failed. Without a display it also answers 1, which would read as
// a cancel; so a missing display is reported as the failure it is before zenity is started.
std::optional<fs::path> run_zenity(const std::vector<std::string>& argv) {
  if (!common::current_settings().desktop_display) {
    throw std::runtime_error("keine grafische Oberfläche für den Dialog (DISPLAY nicht gesetzt)");
  }
  child_result r = run_and_capture(argv);
  if (r.exit_code == 1) return std::nullopt;
  if (r.exit_code != 0) {
    throw std::runtime_error("Dialog konnte nicht angezeigt werden (zenity-Status " +
                             std::to_string(r.exit_code) + ")");
  }
  std::string chosen = r.out;
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  if (chosen.empty()) return std::nullopt;
  return common::path_from_utf8(chosen);
}

// Asks whether an existing file may be replaced: true for yes, false for no.
bool confirm_replace(const save_dialog_options& options, const fs::path& file) {
  child_result r =
      run_and_capture({"zenity", "--question", "--modal", "--no-markup", "--title=" + options.title,
                       "--ok-label=Ersetzen", "--cancel-label=Abbrechen",
                       "--text=Die Datei „" + common::path_to_utf8(file.filename()) +
                           "“ gibt es schon.\nMöchtest du sie ersetzen?"});
  if (r.exit_code == 0) return true;
  if (r.exit_code == 1) return false;
  throw std::runtime_error("Dialog konnte nicht angezeigt werden (zenity-Status " +
                           std::to_string(r.exit_code) + ")");
}

}  // namespace

std::optional<fs::path> native_save_dialog(const save_dialog_options& options) {
  fs::path proposed =
      existing_dir_or_home(options.initial_dir) / common::path_from_utf8(options.initial_file);
  // zenity's own overwrite question would ask about the name as typed ("card"), while the file
  // written is the one with the default extension ("card.png"); so the question is ours, about
  // the final name. Declining it goes back to the dialog.
  for (;;) {
    std::vector<std::string> argv = {
        "zenity",  "--file-selection",         "--save",
        "--modal", "--title=" + options.title, "--filename=" + common::path_to_utf8(proposed)};
    if (!options.file_type_pattern.empty()) {
      argv.push_back("--file-filter=" + options.file_type_label + " | " +
                     options.file_type_pattern);
    }
    std::optional<fs::path> chosen = run_zenity(argv);
    if (!chosen) return std::nullopt;
    fs::path final_path = with_default_extension(*chosen, options.default_extension);
    std::error_code ec;
    if (!fs::exists(final_path, ec) || confirm_replace(options, final_path)) return final_path;
    proposed = final_path;
  }
}

std::optional<fs::path> native_folder_dialog(const folder_dialog_options& options) {
  // A trailing separator makes zenity open the folder itself rather than select it in its parent.
  std::string start = common::path_to_utf8(existing_dir_or_home(options.initial_dir));
  if (start.empty() || start.back() != '/') start += '/';
  return run_zenity({"zenity", "--file-selection", "--directory", "--modal",
                     "--title=" + options.title, "--filename=" + start});
}

}  // namespace valorant_zelvo_app::platform
