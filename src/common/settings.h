#pragma once
// What a program's surroundings decide: the folders, the services' addresses, the request
// time-outs and the overrides of tests and unattended runs. Each program reads them once, at its
// start (settings_from_environment), and installs them for the whole process (use_settings);
// everything below reads the installed record (current_settings), never the environment. Tests
// and the demo build a record of their own instead of setting variables.
//
// The variables, for the command lines and scripts:
//   HOME (USERPROFILE on Windows), ZELVO_DATA_DIR, LOCALAPPDATA        folders
//   ZELVO_PD_URL, ZELVO_SHARED_URL (templates with {region}, {shard}),
//   ZELVO_CATALOGUE_URL, ZELVO_UPDATE_URL, ZELVO_DOWNLOAD_URL          service addresses
//   ZELVO_TIMEOUT_MS, ZELVO_RETRY_BACKOFF, ZELVO_MAX_IN_FLIGHT          requests
//   ZELVO_DIALOG_ANSWERS, ZELVO_BROWSER, ZELVO_FIRST_PORT, ZELVO_NO_BROWSER,
//   DISPLAY / WAYLAND_DISPLAY                                            the app

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace common {

struct settings {
  // The user's home folder; empty: the working folder.
  std::filesystem::path home;
  // The data folder when it is not `.valorant-zelvo` in the home folder (the demo keeps its
  // files apart this way); empty: that default.
  std::filesystem::path data_dir;
  // The folder below which the Riot Client keeps its lockfile; empty: the working folder.
  std::filesystem::path local_app_data;

  // Each "" for the real service (client/service_urls.h).
  std::string pd_url;
  std::string shared_url;
  std::string catalogue_url;
  std::string update_url;
  std::string download_url;

  // Replaces every request's own time-out (client/http_session.h); a whole number of ms above 0.
  std::optional<long> timeout_ms;
  // The pause factor of the retry policy in seconds, 0 or more.
  double retry_backoff = 1.0;
  // Reads in flight per service (client/read_ahead.h); at least 1. nullopt: the normal bound.
  std::optional<int> max_in_flight;

  // A file of scripted answers for the save and folder dialogs (platform/dialogs.h); empty: none.
  std::filesystem::path dialog_answers;
  // The program that opens pages instead of the system's browser; empty: the system's.
  std::filesystem::path browser;
  // Where the page server's port search starts; nullopt: the normal range.
  std::optional<uint16_t> first_port;
  // Whether the start page is opened in a browser at all.
  bool open_browser = true;
  // Whether a graphical session is there for dialogs (Linux: DISPLAY or WAYLAND_DISPLAY set).
  bool desktop_display = false;

  bool operator==(const settings&) const = default;
};

// The value of a variable (UTF-8), "" when unset.
using variable_lookup = std::function<std::string(const char* name)>;

// The variable that names the home folder: HOME, USERPROFILE on Windows.
extern const char* const HOME_VARIABLE;

// The settings the variables describe. An empty variable counts as unset; one that cannot be
// read (a time-out that is not a whole number, a port outside 1..65535) leaves its setting at
// the normal value.
settings settings_from(const variable_lookup& variable);

// settings_from() of this process's environment. Only the programs' entry points call it.
settings settings_from_environment();

// Installs `s` for the whole process. Thread-safe; what current_settings() returned before stays
// valid (and unchanged) for the life of the process.
void use_settings(settings s);

// The settings installed last; before any, a default record (the real services, the working
// folder as home).
const settings& current_settings();

}  // namespace common
