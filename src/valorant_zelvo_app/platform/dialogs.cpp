#include "valorant_zelvo_app/platform/dialogs.h"

#include <mutex>
#include <stdexcept>

#include "common/paths.h"
#include "common/settings.h"

namespace valorant_zelvo_app::platform {

namespace {

namespace fs = std::filesystem;

// The next scripted answer, taken out of the file. Several calls may run at once; the mutex
// keeps two dialogs from taking the same line. `proposed_name` completes an answer that names
// only a folder (a line ending in "/").
std::optional<fs::path> next_scripted_answer(const fs::path& file,
                                             const std::string& proposed_name = {}) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::string content = common::read_file(file);
  if (content.empty()) throw std::runtime_error("keine Dialog-Antwort mehr vorhanden");
  size_t end = content.find('\n');
  std::string line = content.substr(0, end);
  std::string rest = end == std::string::npos ? std::string() : content.substr(end + 1);
  common::write_file_atomic(file, rest);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return std::nullopt;
  if (line.back() == '/' && !proposed_name.empty()) line += proposed_name;
  return common::path_from_utf8(line);
}

std::optional<fs::path> scripted_answers_file() {
  const fs::path& file = common::current_settings().dialog_answers;
  if (file.empty()) return std::nullopt;
  return file;
}

}  // namespace

fs::path with_default_extension(const fs::path& chosen, const std::string& extension) {
  if (extension.empty() || chosen.filename().has_extension()) return chosen;
  fs::path out = chosen;
  out += common::path_from_utf8(extension);
  return out;
}

std::optional<fs::path> ask_save_path(const save_dialog_options& options) {
  std::optional<fs::path> chosen;
  if (auto answers = scripted_answers_file()) {
    chosen = next_scripted_answer(*answers, options.initial_file);
  } else {
    chosen = native_save_dialog(options);
  }
  if (!chosen) return std::nullopt;
  return with_default_extension(*chosen, options.default_extension);
}

std::optional<fs::path> ask_folder(const folder_dialog_options& options) {
  if (auto answers = scripted_answers_file()) return next_scripted_answer(*answers);
  return native_folder_dialog(options);
}

}  // namespace valorant_zelvo_app::platform
