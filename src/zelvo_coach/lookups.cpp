#include "zelvo_coach/lookups.h"

#include <algorithm>
#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <exception>
#include <stdexcept>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "common/text.h"

namespace zelvo_coach {

namespace json = boost::json;

namespace {

// The `data` array of a cached catalogue list. Throws when the list cannot be had or `data` is
// present but not an array; an absent or null `data` is an empty list.
json::array fetch_list(std::string_view path, const std::string& cache_key) {
  json::value answer =
      client::_cached_get_json(client::catalogue_url(path), cache_key, LOOKUP_MAX_AGE_HOURS);
  if (common::find_field(answer, "data") == nullptr) return {};
  json::value& data = answer.get_object().at("data");
  if (!data.is_array()) throw std::runtime_error("catalogue list without data array");
  // Moved out of the answer, which is dropped here: a copy would duplicate the whole catalogue.
  return std::move(data.get_array());
}

// Builds a table from a catalogue list: `fill` puts one entry into the table and throws when the
// entry has an unexpected shape. Any failure keeps what was built before it.
template <typename Fill>
json::object build_table(std::string_view path, const std::string& cache_key, Fill fill) {
  json::object table;
  try {
    for (const json::value& entry : fetch_list(path, cache_key)) {
      if (!entry.is_object()) break;
      fill(table, entry.get_object());
    }
  } catch (const std::exception&) {
    // The lookups only add names; a partial or empty table still gives an overview.
  }
  return table;
}

std::string category_tail(const std::string& category) {
  auto pos = category.rfind("::");
  return pos == std::string::npos ? category : category.substr(pos + 2);
}

enum class char_class { non_letter, upper, lower, other_letter };

// Length of the UTF-8 sequence that starts with the byte `lead` (1 for stray bytes).
size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

char_class classify(std::string_view ch) {
  auto b0 = static_cast<unsigned char>(ch[0]);
  if (ch.size() == 1) {
    if (b0 >= 'A' && b0 <= 'Z') return char_class::upper;
    if (b0 >= 'a' && b0 <= 'z') return char_class::lower;
    return b0 < 0x80 ? char_class::non_letter : char_class::other_letter;
  }
  if (b0 == 0xC2) return char_class::non_letter;  // U+0080..U+00BF: controls, signs, punctuation
  if (b0 == 0xC3 && ch.size() == 2) {
    auto b1 = static_cast<unsigned char>(ch[1]);
    if (b1 == 0x97 || b1 == 0xB7) return char_class::non_letter;  // multiplication, division
    if (b1 >= 0x80 && b1 <= 0x9E) return char_class::upper;       // U+00C0..U+00DE
    if (b1 >= 0xA0 && b1 <= 0xBE) return char_class::lower;       // U+00E0..U+00FE
  }
  return char_class::other_letter;  // ß, ÿ and every other script keep their form
}

// The other case of an upper or lower letter of classify().
void append_cased(std::string& out, std::string_view ch, char_class cls, bool want_upper) {
  if ((cls == char_class::upper) == want_upper) {
    out.append(ch);
    return;
  }
  std::string c(ch);
  c.back() = static_cast<char>(static_cast<unsigned char>(c.back()) ^ 0x20);
  out += c;
}

}  // namespace

std::string title_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_run = false;
  for (size_t i = 0; i < text.size();) {
    size_t len = std::min(utf8_length(static_cast<unsigned char>(text[i])), text.size() - i);
    std::string_view ch = text.substr(i, len);
    i += len;
    char_class cls = classify(ch);
    if (cls == char_class::non_letter) {
      out.append(ch);
      in_run = false;
    } else if (cls == char_class::other_letter) {
      out.append(ch);
      in_run = true;
    } else {
      append_cased(out, ch, cls, !in_run);
      in_run = true;
    }
  }
  return out;
}

json::object _weapons() {
  return build_table("/v1/weapons", "coach_weapons",
                     [](json::object& table, const json::object& e) {
                       table[common::to_lower_ascii(common::get_string(e, "uuid"))] = json::object{
                           {"name", common::get_string(e, "displayName")},
                           {"category", category_tail(common::get_string(e, "category"))},
                       };
                     });
}

json::object _agents() {
  return build_table("/v1/agents?isPlayableCharacter=true", "coach_agents",
                     [](json::object& table, const json::object& e) {
                       table[common::to_lower_ascii(common::get_string(e, "uuid"))] = json::object{
                           {"name", common::get_string(e, "displayName")},
                           {"icon", common::get_string(e, "displayIcon")},
                       };
                     });
}

json::object _maps() {
  return build_table("/v1/maps", "coach_maps", [](json::object& table, const json::object& e) {
    std::string url = common::get_string(e, "mapUrl");
    if (url.empty()) return;
    table[url] = json::object{
        {"name", common::get_string(e, "displayName")},
        {"icon", common::get_string(e, "splash")},
        {"listIcon", common::get_string(e, "listViewIcon")},
        {"minimap", common::get_string(e, "displayIcon")},
        {"xMultiplier", number_or_zero(e, "xMultiplier")},
        {"yMultiplier", number_or_zero(e, "yMultiplier")},
        {"xScalarToAdd", number_or_zero(e, "xScalarToAdd")},
        {"yScalarToAdd", number_or_zero(e, "yScalarToAdd")},
    };
  });
}

tier_name_table export_inventory_tier_names() {
  tier_name_table names;
  json::array sets = fetch_list("/v1/competitivetiers", "coach_tiers");
  if (sets.empty()) return names;
  if (!sets.back().is_object()) throw std::runtime_error("tier set is not an object");
  const json::value* tiers = common::find_field(sets.back(), "tiers");
  if (tiers == nullptr) return names;
  if (!tiers->is_array()) throw std::runtime_error("tiers is not an array");
  for (const json::value& entry : tiers->get_array()) {
    names[common::require_int(entry, "tier")] = title_case(common::get_string(entry, "tierName"));
  }
  return names;
}

tier_name_table _tier_names() {
  try {
    return export_inventory_tier_names();
  } catch (const std::exception&) {
    return {};
  }
}

namespace {

json::value number_or_zero(const json::value* v) {
  if (v != nullptr && common::is_number(*v)) return *v;
  return 0;
}

}  // namespace

json::value number_or_zero(const json::object& record, std::string_view key) {
  return number_or_zero(common::find_field(record, key));
}

json::value number_or_zero(const json::value& record, std::string_view key) {
  return number_or_zero(common::find_field(record, key));
}

std::string map_name(const json::object& maps, const std::string& url) {
  std::string name = common::get_string(common::get_object(maps, url), "name");
  return name.empty() ? _map_name_from_url(url) : name;
}

std::string _map_name_from_url(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  auto slash = url.rfind('/');
  std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  return name.empty() ? std::string("Unbekannt") : std::string(name);
}

}  // namespace zelvo_coach
