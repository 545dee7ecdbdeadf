#include "common/settings.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "common/paths.h"

namespace common {

namespace {

// A whole number and nothing else.
template <typename T>
std::optional<T> whole_number(const std::string& v) {
  T n{};
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

std::optional<long> timeout_ms_from(const std::string& v) {
  const std::optional<long> ms = whole_number<long>(v);
  return ms && *ms > 0 ? ms : std::nullopt;
}

double retry_backoff_from(const std::string& v) {
  if (v.empty()) return 1.0;
  char* end = nullptr;
  const double f = std::strtod(v.c_str(), &end);
  if (end == v.c_str() || !(f >= 0) || !std::isfinite(f)) return 1.0;
  return f;
}

std::optional<int> max_in_flight_from(const std::string& v) {
  const std::optional<int> n = whole_number<int>(v);
  return n && *n >= 1 ? n : std::nullopt;
}

// Leading blanks and a tail after the digits are taken as the command lines always took them.
std::optional<uint16_t> first_port_from(const std::string& v) {
  try {
    const int port = v.empty() ? 0 : std::stoi(v);
    if (port > 0 && port < 65536) return static_cast<uint16_t>(port);
  } catch (...) {
    // Not a number: the normal range.
  }
  return std::nullopt;
}

// Every record ever installed stays, so a reference handed out earlier never dangles.
std::mutex installed_mutex;
std::deque<settings> installed;
std::atomic<const settings*> in_use{nullptr};

}  // namespace

settings settings_from(const variable_lookup& variable) {
  settings s;
  s.home = path_from_utf8(variable(HOME_VARIABLE));
  s.data_dir = path_from_utf8(variable("ZELVO_DATA_DIR"));
  s.local_app_data = path_from_utf8(variable("LOCALAPPDATA"));
  s.pd_url = variable("ZELVO_PD_URL");
  s.shared_url = variable("ZELVO_SHARED_URL");
  s.catalogue_url = variable("ZELVO_CATALOGUE_URL");
  s.update_url = variable("ZELVO_UPDATE_URL");
  s.download_url = variable("ZELVO_DOWNLOAD_URL");
  s.timeout_ms = timeout_ms_from(variable("ZELVO_TIMEOUT_MS"));
  s.retry_backoff = retry_backoff_from(variable("ZELVO_RETRY_BACKOFF"));
  s.max_in_flight = max_in_flight_from(variable("ZELVO_MAX_IN_FLIGHT"));
  s.dialog_answers = path_from_utf8(variable("ZELVO_DIALOG_ANSWERS"));
  s.browser = path_from_utf8(variable("ZELVO_BROWSER"));
  s.first_port = first_port_from(variable("ZELVO_FIRST_PORT"));
  const std::string no_browser = variable("ZELVO_NO_BROWSER");
  s.open_browser = no_browser.empty() || no_browser == "0";
  s.desktop_display = !variable("DISPLAY").empty() || !variable("WAYLAND_DISPLAY").empty();
  return s;
}

void use_settings(settings s) {
  std::lock_guard lock(installed_mutex);
  installed.push_back(std::move(s));
  in_use.store(&installed.back());
}

const settings& current_settings() {
  static const settings defaults;
  const settings* s = in_use.load();
  return s ? *s : defaults;
}

}  // namespace common
