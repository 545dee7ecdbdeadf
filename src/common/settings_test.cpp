#include "common/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

using common::settings;
using common::settings_from;

settings from(const std::map<std::string, std::string>& variables) {
  return settings_from([&](const char* name) {
    auto it = variables.find(name);
    return it == variables.end() ? std::string() : it->second;
  });
}

TEST(Settings, NothingSetGivesTheNormalRecord) {
  const settings s = from({});
  EXPECT_EQ(s, settings{});
  EXPECT_TRUE(s.open_browser);
  EXPECT_FALSE(s.desktop_display);
  EXPECT_EQ(s.retry_backoff, 1.0);
}

TEST(Settings, EveryVariableReachesItsSetting) {
  const settings s = from({
      {common::HOME_VARIABLE, "/home/spieler"},
      {"ZELVO_DATA_DIR", "/daten/zelvo"},
      {"LOCALAPPDATA", "/lokal/Jörg"},
      {"ZELVO_PD_URL", "http://127.0.0.1:5/pd/{shard}"},
      {"ZELVO_SHARED_URL", "http://127.0.0.1:5/shared/{shard}"},
      {"ZELVO_CATALOGUE_URL", "http://127.0.0.1:5/catalogue"},
      {"ZELVO_UPDATE_URL", "http://127.0.0.1:5/update/manifest.json"},
      {"ZELVO_DOWNLOAD_URL", "http://127.0.0.1:5/download"},
      {"ZELVO_TIMEOUT_MS", "150"},
      {"ZELVO_RETRY_BACKOFF", "0.25"},
      {"ZELVO_MAX_IN_FLIGHT", "3"},
      {"ZELVO_DIALOG_ANSWERS", "/tmp/antworten.txt"},
      {"ZELVO_BROWSER", "/usr/bin/browser"},
      {"ZELVO_FIRST_PORT", "20931"},
      {"ZELVO_NO_BROWSER", "1"},
      {"WAYLAND_DISPLAY", "wayland-0"},
  });
  EXPECT_EQ(s.home, "/home/spieler");
  EXPECT_EQ(s.data_dir, "/daten/zelvo");
  EXPECT_EQ(common::path_to_utf8(s.local_app_data), "/lokal/Jörg");
  EXPECT_EQ(s.pd_url, "http://127.0.0.1:5/pd/{shard}");
  EXPECT_EQ(s.shared_url, "http://127.0.0.1:5/shared/{shard}");
  EXPECT_EQ(s.catalogue_url, "http://127.0.0.1:5/catalogue");
  EXPECT_EQ(s.update_url, "http://127.0.0.1:5/update/manifest.json");
  EXPECT_EQ(s.download_url, "http://127.0.0.1:5/download");
  EXPECT_EQ(s.timeout_ms, 150);
  EXPECT_EQ(s.retry_backoff, 0.25);
  EXPECT_EQ(s.max_in_flight, 3);
  EXPECT_EQ(s.dialog_answers, "/tmp/antworten.txt");
  EXPECT_EQ(s.browser, "/usr/bin/browser");
  EXPECT_EQ(s.first_port, 20931);
  EXPECT_FALSE(s.open_browser);
  EXPECT_TRUE(s.desktop_display);
  // What a test hands to a child program describes the same record.
  std::map<std::string, std::string> again;
  for (const auto& [name, value] : test_support::variables_of(s)) again[name] = value;
  EXPECT_EQ(from(again), s);
}

// A value that cannot be read leaves its setting at the normal value; nothing throws.
TEST(Settings, UnreadableValuesKeepTheNormalSetting) {
  struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"ZELVO_TIMEOUT_MS", "0"},      {"ZELVO_TIMEOUT_MS", "-5"},
      {"ZELVO_TIMEOUT_MS", "12ms"},   {"ZELVO_TIMEOUT_MS", "1.5"},
      {"ZELVO_RETRY_BACKOFF", "-1"},  {"ZELVO_RETRY_BACKOFF", "inf"},
      {"ZELVO_RETRY_BACKOFF", "nan"}, {"ZELVO_RETRY_BACKOFF", "schnell"},
      {"ZELVO_MAX_IN_FLIGHT", "0"},   {"ZELVO_MAX_IN_FLIGHT", "-3"},
      {"ZELVO_MAX_IN_FLIGHT", "six"}, {"ZELVO_MAX_IN_FLIGHT", "6x"},
      {"ZELVO_FIRST_PORT", "0"},      {"ZELVO_FIRST_PORT", "65536"},
      {"ZELVO_FIRST_PORT", "hoch"},   {"ZELVO_FIRST_PORT", "99999999999"},
      {"ZELVO_NO_BROWSER", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from({{c.name, c.value}}), settings{}) << c.name << "=" << c.value;
  }
  // The port and the browser switch are read as the command lines always read them.
  EXPECT_EQ(from({{"ZELVO_FIRST_PORT", " 9000abc"}}).first_port, 9000);
  EXPECT_FALSE(from({{"ZELVO_NO_BROWSER", "ja"}}).open_browser);
}

// Installing never invalidates a record read before, so readers on other threads need no lock.
TEST(Settings, InstalledRecordsStayValidWhileOthersAreInstalled) {
  test_support::scoped_settings outer{[](settings& s) { s.catalogue_url = "http://a"; }};
  const settings& before = common::current_settings();
  std::vector<std::thread> installers;
  for (int t = 0; t < 4; ++t) {
    installers.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        settings s = common::current_settings();
        s.catalogue_url = "http://t" + std::to_string(t) + "-" + std::to_string(i);
        common::use_settings(std::move(s));
        EXPECT_EQ(common::current_settings().catalogue_url.rfind("http://", 0), 0u);
      }
    });
  }
  for (auto& t : installers) t.join();
  EXPECT_EQ(before.catalogue_url, "http://a");
  common::use_settings(before);
}

}  // namespace
