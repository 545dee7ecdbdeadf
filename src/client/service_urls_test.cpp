#include "client/service_urls.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

using namespace client;

TEST(ServiceUrls, RealDefaultsPerRegion) {
  test_support::scoped_settings settings{[](common::settings& s) {
    s.pd_url.clear();
    s.shared_url.clear();
    s.catalogue_url.clear();
  }};
  struct row {
    const char* region;
    const char* pd;
    const char* shared;
  };
  const row rows[] = {
      {"eu", "https://pd.eu.a.pvp.net", "https://shared.eu.a.pvp.net"},
      {"na", "https://pd.na.a.pvp.net", "https://shared.na.a.pvp.net"},
      {"latam", "https://pd.na.a.pvp.net", "https://shared.na.a.pvp.net"},
      {"br", "https://pd.na.a.pvp.net", "https://shared.na.a.pvp.net"},
      {"kr", "https://pd.kr.a.pvp.net", "https://shared.kr.a.pvp.net"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(pd_base_url(r.region), r.pd);
    EXPECT_EQ(shared_base_url(r.region), r.shared);
  }
  EXPECT_EQ(catalogue_url("/v1/version"), "https://valorant-api.com/v1/version");
  EXPECT_EQ(catalogue_host(), "valorant-api.com");
}

TEST(ServiceUrls, SettingsOverrideTheAddresses) {
  test_support::scoped_settings settings{[](common::settings& s) {
    s.pd_url = "http://127.0.0.1:4000/pd/{shard}/";
    s.shared_url = "http://127.0.0.1:4000/{region}-{shard}";
    s.catalogue_url = "http://127.0.0.1:4000/catalogue";
  }};
  EXPECT_EQ(pd_base_url("br"), "http://127.0.0.1:4000/pd/na");
  EXPECT_EQ(shared_base_url("latam"), "http://127.0.0.1:4000/latam-na");
  EXPECT_EQ(catalogue_url("/v1/maps?language=de-DE"),
            "http://127.0.0.1:4000/catalogue/v1/maps?language=de-DE");
  EXPECT_EQ(catalogue_host(), "127.0.0.1");
}

// Only a catalogue on this machine over plain http opens its own origin to image links; the real
// catalogue, or one named elsewhere, opens none.
TEST(ServiceUrls, ImageLoopbackOriginComesOnlyFromALocalCatalogueSetting) {
  struct row {
    const char* catalogue;
    const char* origin;
  };
  const row rows[] = {
      {"", ""},
      {"http://127.0.0.1:4000/catalogue", "http://127.0.0.1:4000"},
      {"http://LOCALHOST:4000", "http://localhost:4000"},
      {"http://[::1]:4000/c", "http://[::1]:4000"},
      {"http://127.0.0.1/c", "http://127.0.0.1:80"},
      {"https://127.0.0.1:4000/c", ""},
      {"http://10.0.0.5:4000/c", ""},
      {"http://catalogue.example:4000/c", ""},
      {"https://valorant-api.com", ""},
  };
  for (const row& r : rows) {
    test_support::scoped_settings cat{[&](common::settings& s) { s.catalogue_url = r.catalogue; }};
    EXPECT_EQ(image_loopback_origin(), r.origin) << r.catalogue;
  }
}

}  // namespace
