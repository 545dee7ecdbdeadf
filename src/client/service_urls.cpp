#include "client/service_urls.h"

#include "client/address_guard.h"
#include "common/settings.h"
#include "common/text.h"

namespace client {

namespace {

// The real services; the settings may point any of them elsewhere (tests, the demo).
constexpr const char* DEFAULT_PD_URL = "https://pd.{shard}.a.pvp.net";
constexpr const char* DEFAULT_SHARED_URL = "https://shared.{shard}.a.pvp.net";
constexpr const char* DEFAULT_CATALOGUE_URL = "https://valorant-api.com";
constexpr const char* DEFAULT_UPDATE_CHECK_URL =
    "https://raw.githubusercontent.com/valorant-zelvo/releases/main/latest.json";
constexpr const char* DEFAULT_DOWNLOAD_URL =
    "https://github.com/valorant-zelvo/releases/releases/latest";

std::string setting(const std::string& own, const char* fallback) {
  return own.empty() ? std::string(fallback) : own;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty text matches at every position and the
// loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
    s.replace(pos, from.size(), to);
  }
}

std::string strip_trailing_slash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string regional(const std::string& own, const char* fallback, std::string_view region) {
  std::string url = setting(own, fallback);
  replace_all(url, "{shard}", shard_of(region));
  replace_all(url, "{region}", region);
  return strip_trailing_slash(url);
}

}  // namespace

// No check happens here: an unknown or empty code comes back unchanged.
std::string shard_of(std::string_view region) {
  if (region == "latam" || region == "br") return "na";
  return std::string(region);
}

std::string pd_base_url(std::string_view region) {
  return regional(common::current_settings().pd_url, DEFAULT_PD_URL, region);
}

std::string shared_base_url(std::string_view region) {
  return regional(common::current_settings().shared_url, DEFAULT_SHARED_URL, region);
}

std::string catalogue_base_url() {
  return strip_trailing_slash(
      setting(common::current_settings().catalogue_url, DEFAULT_CATALOGUE_URL));
}

std::string catalogue_host() {
  std::string url = catalogue_base_url();
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of(":/?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string catalogue_url(std::string_view path_and_query) {
  return catalogue_base_url() + std::string(path_and_query);
}

std::string image_loopback_origin() {
  const std::string& setting = common::current_settings().catalogue_url;
  if (setting.empty()) return {};
  const std::string origin = url_origin(setting);
  if (!common::starts_with(origin, "http://")) return {};
  const std::string_view host_port = std::string_view(origin).substr(7);
  const std::string_view host = host_port.substr(0, host_port.rfind(':'));
  if (host == "localhost") return origin;
  const std::optional<ip_address> ip = parse_ip_address(host);
  return ip && is_loopback_address(*ip) ? origin : std::string();
}

std::string path_segment(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Unsigned, because a negative char would give a negative index into HEX below. "a/b" becomes
    // "a%2Fb", and a character of several UTF-8 bytes gets one escape per byte.
    auto b = static_cast<unsigned char>(c);
    bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += HEX[b >> 4];
      out += HEX[b & 0x0F];
    }
  }
  return out;
}

std::string update_check_url() {
  return setting(common::current_settings().update_url, DEFAULT_UPDATE_CHECK_URL);
}

std::string download_page_url() {
  return setting(common::current_settings().download_url, DEFAULT_DOWNLOAD_URL);
}

}  // namespace client
