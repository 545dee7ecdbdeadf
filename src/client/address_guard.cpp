#include "client/address_guard.h"

#include <curl/curl.h>

#include <charconv>
#include <vector>

#include "common/text.h"

namespace client {

namespace {

std::optional<std::array<uint8_t, 4>> parse_ipv4(std::string_view text) {
  std::array<uint8_t, 4> out{};
  std::size_t pos = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    const std::size_t end = part < 3 ? text.find('.', pos) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(pos, end - pos);
    // No leading zeros: "010" is octal to some parsers and decimal to others.
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0'))
      return std::nullopt;
    unsigned value = 0;
    auto [stop, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || stop != digits.data() + digits.size() || value > 255)
      return std::nullopt;
    out[part] = static_cast<uint8_t>(value);
    pos = end + 1;
  }
  return out;
}

std::optional<uint16_t> parse_hex_group(std::string_view group) {
  if (group.empty() || group.size() > 4) return std::nullopt;
  unsigned value = 0;
  auto [stop, ec] = std::from_chars(group.data(), group.data() + group.size(), value, 16);
  if (ec != std::errc() || stop != group.data() + group.size()) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// The groups of one side of "::" (16-bit groups; a dotted IPv4 tail counts as two).
std::optional<std::vector<uint16_t>> parse_groups(std::string_view side, bool tail_allowed) {
  std::vector<uint16_t> groups;
  if (side.empty()) return groups;
  std::size_t pos = 0;
  for (;;) {
    std::size_t end = side.find(':', pos);
    const std::string_view group =
        side.substr(pos, end == std::string_view::npos ? end : end - pos);
    if (end == std::string_view::npos && tail_allowed &&
        group.find('.') != std::string_view::npos) {
      auto v4 = parse_ipv4(group);
      if (!v4) return std::nullopt;
      groups.push_back(static_cast<uint16_t>((*v4)[0] << 8 | (*v4)[1]));
      groups.push_back(static_cast<uint16_t>((*v4)[2] << 8 | (*v4)[3]));
      return groups;
    }
    auto value = parse_hex_group(group);
    if (!value) return std::nullopt;
    groups.push_back(*value);
    if (end == std::string_view::npos) return groups;
    pos = end + 1;
  }
}

std::optional<std::array<uint8_t, 16>> parse_ipv6(std::string_view text) {
  std::vector<uint16_t> groups;
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    auto all = parse_groups(text, true);
    if (!all || all->size() != 8) return std::nullopt;
    groups = std::move(*all);
  } else {
    if (text.find("::", gap + 1) != std::string_view::npos) return std::nullopt;
    auto head = parse_groups(text.substr(0, gap), false);
    auto tail = parse_groups(text.substr(gap + 2), true);
    if (!head || !tail || head->size() + tail->size() > 7) return std::nullopt;
    groups = std::move(*head);
    groups.resize(8 - tail->size(), 0);
    groups.insert(groups.end(), tail->begin(), tail->end());
  }
  std::array<uint8_t, 16> out{};
  for (std::size_t i = 0; i < 8; ++i) {
    out[2 * i] = static_cast<uint8_t>(groups[i] >> 8);
    out[2 * i + 1] = static_cast<uint8_t>(groups[i] & 0xFF);
  }
  return out;
}

bool in_v4(const uint8_t* a, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, int prefix) {
  const uint32_t addr = uint32_t{a[0]} << 24 | uint32_t{a[1]} << 16 | uint32_t{a[2]} << 8 | a[3];
  const uint32_t net = uint32_t{b0} << 24 | uint32_t{b1} << 16 | uint32_t{b2} << 8 | b3;
  const uint32_t mask = prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
  return (addr & mask) == (net & mask);
}

bool is_public_v4(const uint8_t* a) {
  struct range {
    uint8_t b0, b1, b2, b3;
    int prefix;
  };
  static constexpr range NOT_PUBLIC[] = {
      {0, 0, 0, 0, 8},        // "this network", the unspecified address
      {10, 0, 0, 0, 8},       // private
      {100, 64, 0, 0, 10},    // shared address space (carrier-grade NAT)
      {127, 0, 0, 0, 8},      // loopback
      {169, 254, 0, 0, 16},   // link-local (cloud metadata services live here)
      {172, 16, 0, 0, 12},    // private
      {192, 0, 0, 0, 24},     // protocol assignments
      {192, 0, 2, 0, 24},     // documentation
      {192, 88, 99, 0, 24},   // 6to4 relay anycast
      {192, 168, 0, 0, 16},   // private
      {198, 18, 0, 0, 15},    // benchmarking
      {198, 51, 100, 0, 24},  // documentation
      {203, 0, 113, 0, 24},   // documentation
      {224, 0, 0, 0, 4},      // multicast
      {240, 0, 0, 0, 4},      // reserved, and the broadcast address
  };
  for (const range& r : NOT_PUBLIC) {
    if (in_v4(a, r.b0, r.b1, r.b2, r.b3, r.prefix)) return false;
  }
  return true;
}

bool begins_with(const std::array<uint8_t, 16>& a, std::initializer_list<uint8_t> prefix) {
  std::size_t i = 0;
  for (uint8_t b : prefix) {
    if (a[i++] != b) return false;
  }
  return true;
}

// The IPv4 address an IPv6 address carries (mapped, compatible, NAT64 or 6to4), if any.
const uint8_t* embedded_v4(const std::array<uint8_t, 16>& a) {
  if (begins_with(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF})) return a.data() + 12;
  if (begins_with(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) return a.data() + 12;
  if (begins_with(a, {0x00, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0})) return a.data() + 12;
  if (begins_with(a, {0x20, 0x02})) return a.data() + 2;
  return nullptr;
}

}  // namespace

std::optional<ip_address> parse_ip_address(std::string_view text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
    text = text.substr(1, text.size() - 2);
  ip_address out;
  if (text.find(':') == std::string_view::npos) {
    auto v4 = parse_ipv4(text);
    if (!v4) return std::nullopt;
    std::copy(v4->begin(), v4->end(), out.bytes.begin());
    return out;
  }
  auto v6 = parse_ipv6(text);
  if (!v6) return std::nullopt;
  out.v6 = true;
  out.bytes = *v6;
  return out;
}

bool is_public_address(const ip_address& a) {
  if (!a.v6) return is_public_v4(a.bytes.data());
  if (const uint8_t* v4 = embedded_v4(a.bytes)) return is_public_v4(v4);
  // Global unicast is 2000::/3; everything else (::1, fc00::/7, fe80::/10, ff00::/8, ...) is not
  // a public host.
  if ((a.bytes[0] & 0xE0) != 0x20) return false;
  if (begins_with(a.bytes, {0x20, 0x01, 0x0D, 0xB8})) return false;                 // documentation
  if (a.bytes[0] == 0x20 && a.bytes[1] == 0x01 && a.bytes[2] < 0x02) return false;  // 2001::/23
  if (a.bytes[0] == 0x3F && a.bytes[1] == 0xFF && (a.bytes[2] & 0xF0) == 0)
    return false;  // 3fff::/20
  return true;
}

bool is_loopback_address(const ip_address& a) {
  if (!a.v6) return a.bytes[0] == 127;
  if (begins_with(a.bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF})) return a.bytes[12] == 127;
  return begins_with(a.bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
}

std::string url_origin(std::string_view url) {
  CURLU* parsed = curl_url();
  if (!parsed) return {};
  std::string out;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    const std::string s = common::to_lower_ascii(scheme);
    if (s == "http" || s == "https") out = s + "://" + common::to_lower_ascii(host) + ":" + port;
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(parsed);
  return out;
}

bool may_fetch_url(std::string_view url, std::string_view allowed_loopback_origin) {
  const std::string origin = url_origin(url);
  if (origin.empty()) return false;
  if (!allowed_loopback_origin.empty() && origin == allowed_loopback_origin) return true;
  return common::starts_with(origin, "https://");
}

}  // namespace client
