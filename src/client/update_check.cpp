#include "client/update_check.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "client/http_session.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/text.h"

namespace client {

namespace {

namespace json = boost::json;

constexpr long UPDATE_CHECK_TIMEOUT_S = 5;

// A part of a version text as a number, or 0 when it is not a plain decimal number.
int64_t version_part(std::string_view part) {
  std::string_view s = common::trim(part);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (char c : s) {
    int digit = c - '0';
    if (value > (MAX - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// The manifest's version as text: a text as it is, a number in its decimal form; nullopt for
// anything else (then there is no usable version).
std::optional<std::string> version_text_of(const json::value& v) {
  if (v.is_string()) return std::string(v.get_string());
  if (v.is_int64()) return std::to_string(v.get_int64());
  if (v.is_uint64()) return std::to_string(v.get_uint64());
  if (v.is_double()) return common::format_double(v.get_double());
  return std::nullopt;
}

json::object no_update() {
  json::object out;
  out["update_available"] = false;
  return out;
}

}  // namespace

std::vector<int64_t> _version_tuple(std::string_view version_text) {
  std::vector<int64_t> out;
  for (const std::string& part : common::split(version_text, '.'))
    out.push_back(version_part(part));
  return out;
}

json::object check_for_update() {
  try {
    http_request req;
    req.url = update_check_url();
    req.timeout_s = UPDATE_CHECK_TIMEOUT_S;
    json::value manifest = SESSION().request_json(req);
    if (!manifest.is_object()) return no_update();

    const json::value* latest_field = common::find_field(manifest, "latest_version");
    if (!latest_field) return no_update();
    std::optional<std::string> latest_text = version_text_of(*latest_field);
    if (!latest_text) return no_update();
    std::string latest(common::trim(*latest_text));
    if (latest.empty()) return no_update();

    // Lexicographic comparison is exactly the rule wanted: the first differing element decides,
    // and a sequence that is the beginning of the other is the smaller one.
    bool newer = _version_tuple(latest) > _version_tuple(APP_VERSION);

    std::string download_url = common::get_string(manifest, "download_url");
    if (download_url.empty()) download_url = download_page_url();

    json::object out;
    out["update_available"] = newer;
    out["current_version"] = APP_VERSION;
    out["latest_version"] = latest;
    out["download_url"] = download_url;
    const json::object& m = manifest.get_object();
    auto notes = m.find("notes");
    out["notes"] = notes == m.end() ? json::value("") : notes->value();
    return out;
  } catch (const std::exception&) {
    return no_update();
  } catch (...) {
    return no_update();
  }
}

}  // namespace client
