#include "client/address_guard.h"

#include <gtest/gtest.h>

namespace {

using client::parse_ip_address;

TEST(AddressGuard, OnlyPublicHostsArePublic) {
  struct row {
    const char* address;
    bool is_public;
  };
  const row rows[] = {
      {"8.8.8.8", true},
      {"151.101.1.6", true},
      {"172.15.255.255", true},  // just below the private 172.16/12
      {"172.32.0.1", true},      // just above it
      {"100.63.255.255", true},  // just below the shared 100.64/10
      {"0.0.0.0", false},
      {"127.0.0.1", false},
      {"127.255.0.9", false},
      {"10.1.2.3", false},
      {"172.16.0.1", false},
      {"172.31.255.255", false},
      {"192.168.1.10", false},
      {"169.254.169.254", false},  // cloud metadata service
      {"100.64.0.1", false},
      {"100.127.255.255", false},
      {"192.0.0.8", false},
      {"192.0.2.1", false},
      {"198.18.0.1", false},
      {"198.51.100.7", false},
      {"203.0.113.9", false},
      {"224.0.0.251", false},
      {"239.255.255.250", false},
      {"240.0.0.1", false},
      {"255.255.255.255", false},
      {"2606:4700::6810:84e5", true},
      {"2a00:1450:4001:80b::200e", true},
      {"::", false},
      {"::1", false},
      {"[::1]", false},
      {"fe80::1", false},
      {"fec0::1", false},
      {"fc00::1", false},
      {"fd12:3456::1", false},
      {"ff02::1", false},
      {"2001:db8::1", false},
      {"2001::1", false},  // Teredo, in 2001::/23
      {"100::1", false},
      {"3fff::1", false},
      {"::ffff:127.0.0.1", false},  // IPv4-mapped loopback
      {"::ffff:7f00:1", false},     // the same, written in hexadecimal
      {"::ffff:10.0.0.1", false},
      {"::ffff:8.8.8.8", true},
      {"::127.0.0.1", false},         // IPv4-compatible
      {"64:ff9b::a9fe:a9fe", false},  // NAT64 of 169.254.169.254
      {"64:ff9b::808:808", true},
      {"2002:c0a8:0101::1", false},  // 6to4 of 192.168.1.1
      {"2002:0808:0808::1", true},
  };
  for (const row& r : rows) {
    const std::optional<client::ip_address> ip = parse_ip_address(r.address);
    ASSERT_TRUE(ip) << r.address;
    EXPECT_EQ(client::is_public_address(*ip), r.is_public) << r.address;
  }
}

TEST(AddressGuard, LoopbackAndUnreadableAddresses) {
  for (const char* loopback : {"127.0.0.1", "127.3.4.5", "::1", "::ffff:127.0.0.1"}) {
    EXPECT_TRUE(client::is_loopback_address(*parse_ip_address(loopback))) << loopback;
  }
  for (const char* other : {"10.0.0.1", "::", "::2", "::ffff:10.0.0.1"}) {
    EXPECT_FALSE(client::is_loopback_address(*parse_ip_address(other))) << other;
  }
  for (const char* bad :
       {"", "localhost", "1.2.3", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", "1..2.3", "1.2.3.4 ",
        "::1::", "1:2:3:4:5:6:7:8:9", "12345::", "fe80::1%eth0", "::ffff:1.2.3", ":1", "[::1"}) {
    EXPECT_FALSE(parse_ip_address(bad)) << bad;
  }
  const auto full = parse_ip_address("1:2:3:4:5:6:7:8");
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->v6);
  EXPECT_EQ(full->bytes[15], 8);
}

TEST(AddressGuard, OriginsAndWhatMayBeFetched) {
  EXPECT_EQ(client::url_origin("HTTP://LocalHost/x.png"), "http://localhost:80");
  EXPECT_EQ(client::url_origin("https://media.valorant-api.com/a/b.png"),
            "https://media.valorant-api.com:443");
  EXPECT_EQ(client::url_origin("http://127.0.0.1:8931/catalogue"), "http://127.0.0.1:8931");
  EXPECT_EQ(client::url_origin("ftp://example.org/a.png"), "");
  EXPECT_EQ(client::url_origin("no address"), "");

  const std::string emulator = "http://127.0.0.1:8931";
  struct row {
    const char* url;
    const char* allowed;
    bool may;
  };
  const row rows[] = {
      {"https://media.valorant-api.com/a.png", "", true},
      {"http://media.valorant-api.com/a.png", "", false},  // plain http only for the setting
      {"http://127.0.0.1:8931/images/a.png", "", false},
      {"http://127.0.0.1:8931/images/a.png", emulator.c_str(), true},
      {"http://127.0.0.1:8932/images/a.png", emulator.c_str(), false},
      {"http://localhost:8931/images/a.png", emulator.c_str(), false},
      {"https://127.0.0.1:8931/images/a.png", emulator.c_str(), true},  // https: address check
      {"file:///etc/passwd.png", emulator.c_str(), false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(client::may_fetch_url(r.url, r.allowed), r.may) << r.url << " / " << r.allowed;
  }
}

}  // namespace
