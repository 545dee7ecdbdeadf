#pragma once
// Which addresses a request may reach when the address comes from someone else (the image links
// of the content catalogue): only public hosts, never this machine, the local network or any
// other reserved range. The check is made on the address a connection actually goes to, after
// name resolution, so a name that resolves to 127.0.0.1 is refused like the number itself.
//
// Platform piece: ip_address_of() in address_guard_posix.cpp / address_guard_win32.cpp.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;

namespace client {

// An IPv4 address (the first 4 bytes) or an IPv6 address (all 16), in network order.
struct ip_address {
  bool v6 = false;
  std::array<uint8_t, 16> bytes{};
};

// The address written as libcurl and inet_ntop write it: dotted IPv4 ("10.0.0.1"), or IPv6 with
// "::" and an optional dotted tail ("::ffff:127.0.0.1"), with or without brackets. nullopt for
// anything else (a host name, a zone index, a number out of range).
std::optional<ip_address> parse_ip_address(std::string_view text);

// The address of an AF_INET or AF_INET6 socket address; nullopt for any other family.
std::optional<ip_address> ip_address_of(const sockaddr* address);

// Whether `a` is an address of a public host: not unspecified, loopback, private (10/8,
// 172.16/12, 192.168/16, fc00::/7), shared (100.64/10), link-local (169.254/16, fe80::/10),
// multicast, broadcast, documentation, benchmarking or otherwise reserved (0/8, 192.0.0/24,
// 240/4, 2001::/23, 2001:db8::/32, 100::/64, site-local fec0::/10, everything outside
// 2000::/3). An IPv6 address that carries an IPv4 one (mapped ::ffff:0:0/96, compatible ::/96,
// NAT64 64:ff9b::/96, 6to4 2002::/16) is judged by the IPv4 address it carries.
bool is_public_address(const ip_address& a);

// Whether `a` is a loopback address (127/8, ::1, or ::ffff:127.0.0.0/104).
bool is_loopback_address(const ip_address& a);

// The origin of an absolute http or https address: lower-cased scheme and host, and the port
// (the scheme's default when none is written), as "scheme://host:port"; "" when `url` is not an
// absolute http(s) address. "HTTP://LocalHost/x.png" -> "http://localhost:80".
std::string url_origin(std::string_view url);

// Whether an address that others name may be fetched, before any connection: https only, or
// exactly `allowed_loopback_origin` (as url_origin writes it; "" allows none).
bool may_fetch_url(std::string_view url, std::string_view allowed_loopback_origin);

}  // namespace client
