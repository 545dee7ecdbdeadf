#include "export_inventory/match_stats/heatmaps.h"

#include <algorithm>
#include <boost/json/array.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <charconv>
#include <cmath>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/output_line.h"
#include "common/rounding.h"
#include "common/text.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// The conversions printed per label, for the whole process. Exports may run on several threads
// (the page can start one while another runs), so the counter and its lines are guarded together.
struct debug_counter {
  std::mutex mutex;
  std::unordered_map<std::string, int64_t, text_hash, std::equal_to<>> printed;
};

// The local static is created at the first call, which C++ makes safe even when several threads
// arrive together.
debug_counter& debug_lines() {
  static debug_counter counter;
  return counter;
}

constexpr int64_t DEBUG_LINES_PER_LABEL = 3;
// Applies at both ends, so image coordinates from -0.02 to 1.02 are accepted.
constexpr double EDGE_TOLERANCE = 0.02;

// Fixed-point with `decimals` digits, rounded on the exact binary value like printf, but free of
// the C locale's decimal separator.
std::string fixed(double x, int decimals) {
  // The largest double has 309 digits before the point. With a sign, the point and the up to three
  // decimals asked for here, that is 314 characters, well within the buffer.
  char buf[512];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return "nan";
  return std::string(buf, res.ptr);
}

// Checks the type before converting, so the optional from to_double can be dereferenced. The
// exception names the field.
double required_number(const json::object& entry, std::string_view key) {
  const json::value* field = common::find_field(entry, key);
  if (field == nullptr || !common::is_number(*field)) {
    throw std::runtime_error("map entry without a number in `" + std::string(key) + "`");
  }
  return *common::to_double(*field);
}

// Indexing inserts a null for a new map, which is then replaced by an object with both arrays. The
// callers rely on both being there, since they fetch theirs without a check. Use the returned
// reference at once: adding another map can move the stored values.
json::object& points_of(json::object& heatmap_points, std::string_view map_name) {
  json::value& slot = heatmap_points[map_name];
  if (!slot.is_object()) {
    json::object points;
    points["kills"] = json::array();
    points["deaths"] = json::array();
    slot = std::move(points);
  }
  return slot.get_object();
}

}  // namespace

void calibration_catalog::assign(std::string map_url, map_calibration calibration) {
  // The index holds positions rather than pointers, because entries_ may move its elements when it
  // grows.
  if (auto it = index_.find(map_url); it != index_.end()) {
    entries_[it->second].second = std::move(calibration);
    return;
  }
  // The index entry comes first: at this moment the size is the position the new entry will get,
  // and `map_url` has not been moved from yet.
  index_.emplace(map_url, entries_.size());
  entries_.emplace_back(std::move(map_url), std::move(calibration));
}

// The pointer leads into entries_, so a later assign() of a new path can invalidate it.
const map_calibration* calibration_catalog::find(std::string_view map_url) const {
  auto it = index_.find(map_url);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

calibration_catalog map_calibration_catalog_from(const json::value& answer) {
  const json::value* data = common::find_field(answer, "data");
  if (data == nullptr || !data->is_array()) {
    throw std::runtime_error("map list without a `data` list");
  }
  calibration_catalog calibration;
  for (const json::value& e : data->get_array()) {
    if (!e.is_object()) throw std::runtime_error("map entry that is not an object");
    const json::object& entry = e.get_object();
    const std::string url = common::get_string(entry, "mapUrl");
    // Comes before the checks that throw, so an uncalibrated map may lack other fields as well.
    // The presence of `xMultiplier` decides, not its type: the text "1" passes here and makes
    // required_number throw.
    if (url.empty() || common::find_field(entry, "xMultiplier") == nullptr) continue;
    map_calibration c;
    const json::value* name = common::find_field(entry, "displayName");
    if (name == nullptr || !name->is_string()) {
      throw std::runtime_error("map entry without a text `displayName`");
    }
    // Copied into a string of its own because the JSON may live in the arena of
    // get_map_calibration_catalog, which is gone when that function returns.
    c.name = std::string(name->get_string());
    if (const json::value* icon = common::find_field(entry, "displayIcon");
        icon != nullptr && icon->is_string()) {
      c.icon = std::string(icon->get_string());
    }
    c.x_multiplier = required_number(entry, "xMultiplier");
    c.y_multiplier = required_number(entry, "yMultiplier");
    c.x_scalar_to_add = required_number(entry, "xScalarToAdd");
    c.y_scalar_to_add = required_number(entry, "yScalarToAdd");
    calibration.assign(url, std::move(c));
  }
  return calibration;
}

calibration_catalog get_map_calibration_catalog() {
  // Heatmaps only decorate the statistics: without calibration there are simply no points.
  try {
    json::monotonic_resource arena;  // the list is dropped whole once the few values are taken
    return map_calibration_catalog_from(client::_cached_get_json(
        client::catalogue_url(std::string("/v1/maps?language=") + client::LANG),
        std::string("maps_") + client::LANG, client::CACHE_MAX_AGE_HOURS, &arena));
  } catch (const std::exception&) {
    return {};
  }
}

std::string calibration_diagnostics(const calibration_catalog& calibration) {
  if (calibration.empty()) return {};
  std::string out = "  [Heatmap-Diagnose] Kalibrierungswerte pro Karte:\n";
  for (const auto& [url, c] : calibration.entries()) {
    out += "    - " + c.name + ": xMult=" + common::format_double(c.x_multiplier) +
           ", yMult=" + common::format_double(c.y_multiplier) +
           ", xAdd=" + common::format_double(c.x_scalar_to_add) +
           ", yAdd=" + common::format_double(c.y_scalar_to_add) + "\n";
  }
  return out;
}

void print_calibration_diagnostics(const calibration_catalog& calibration,
                                   const common::line_writer& out) {
  std::string text = calibration_diagnostics(calibration);
  if (text.empty()) return;
  text.pop_back();  // the writer ends the last line
  out(text);
}

std::optional<std::pair<double, double>> world_to_map_coords(double world_x, double world_y,
                                                             const map_calibration& calib,
                                                             std::string_view debug_label) {
  const double map_x = calib.x_multiplier * world_y + calib.x_scalar_to_add;
  const double map_y = calib.y_multiplier * world_x + calib.y_scalar_to_add;

  if (!debug_label.empty()) {
    debug_counter& counter = debug_lines();
    std::lock_guard<std::mutex> lock(counter.mutex);
    auto it = counter.printed.find(debug_label);
    if (it == counter.printed.end()) it = counter.printed.emplace(debug_label, 0).first;
    if (it->second < DEBUG_LINES_PER_LABEL) {
      ++it->second;
      // Evaluated on several threads at once: one locked line each.
      common::print_line("  [Heatmap-Diagnose] " + std::string(debug_label) + ": Welt=(" +
                         fixed(world_x, 1) + ", " + fixed(world_y, 1) + ") -> Karte=(" +
                         fixed(map_x, 3) + ", " + fixed(map_y, 3) + ")");
    }
  }

  const auto inside = [](double v) { return v >= -EDGE_TOLERANCE && v <= 1 + EDGE_TOLERANCE; };
  if (!inside(map_x) || !inside(map_y)) return std::nullopt;
  return std::pair{std::clamp(map_x, 0.0, 1.0), std::clamp(map_y, 0.0, 1.0)};
}

int64_t _heatmap_debug_count(std::string_view label) {
  debug_counter& counter = debug_lines();
  std::lock_guard<std::mutex> lock(counter.mutex);
  auto it = counter.printed.find(label);
  return it == counter.printed.end() ? 0 : it->second;
}

std::string weapon_label(std::string_view damage_type, std::string_view damage_item,
                         const weapon_catalog& weapons) {
  if (damage_type == "Weapon") {
    // Only the looked-up id is lower-cased, so the keys of `weapons` must be in lower case
    // already.
    auto it = weapons.find(common::to_lower_ascii(damage_item));
    return it == weapons.end() ? "Unbekannt" : it->second;
  }
  if (damage_type == "Ability") return "Fähigkeit";
  if (damage_type == "Melee") return "Nahkampf";
  return "Unbekannt";
}

void add_kill_point(json::object& heatmap_points, std::string_view map_name,
                    std::pair<double, double> point, std::string_view side,
                    std::string_view weapon) {
  json::object p;
  p["x"] = common::round_to(point.first, 4);
  p["y"] = common::round_to(point.second, 4);
  p["side"] = side;
  p["weapon"] = weapon;
  points_of(heatmap_points, map_name)["kills"].get_array().push_back(std::move(p));
}

void add_death_point(json::object& heatmap_points, std::string_view map_name,
                     std::pair<double, double> point, std::string_view side) {
  json::object p;
  p["x"] = common::round_to(point.first, 4);
  p["y"] = common::round_to(point.second, 4);
  p["side"] = side;
  points_of(heatmap_points, map_name)["deaths"].get_array().push_back(std::move(p));
}

// Multiplying a group's mean distance by its size gives back its sum of distances, so the result
// is the mean over the counted points, each measured from the centre of its own group. Four points
// with a spread of 0.1414 and three with 0 give 0.5657 / 7 = 0.0808.
roam_result roam_index(const json::object& heatmap_points) {
  double weighted_sum = 0;
  int64_t weight = 0;
  for (const auto& map : heatmap_points) {
    const json::array& kills = common::get_array(map.value(), "kills");
    // A kill with any other side value falls into no group and is not counted.
    for (std::string_view side : {"attack", "defense", "unknown"}) {
      std::vector<std::pair<double, double>> group;
      for (const json::value& p : kills) {
        if (common::get_string(p, "side") != side) continue;
        group.emplace_back(common::get_double(p, "x"), common::get_double(p, "y"));
      }
      if (group.size() < 3) continue;
      const double n = static_cast<double>(group.size());
      double cx = 0, cy = 0;
      for (const auto& [x, y] : group) {
        cx += x;
        cy += y;
      }
      cx /= n;
      cy /= n;
      double spread = 0;
      // sqrt is exactly rounded everywhere, hypot is not: the index must not depend on the libm.
      for (const auto& [x, y] : group) {
        spread += std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      }
      spread /= n;
      weighted_sum += spread * n;
      weight += static_cast<int64_t>(group.size());
    }
  }
  // Points of groups that were too small are not in this weight. A single group of four therefore
  // gives no index and a sample of 0, not 4.
  if (weight < 6) return {};
  return {common::round_to(weighted_sum / static_cast<double>(weight), 4), weight};
}

json::object heatmap_map_images(const json::object& heatmap_points,
                                const calibration_catalog& calibration) {
  json::object images;
  for (const auto& map : heatmap_points) {
    for (const auto& [url, c] : calibration.entries()) {
      // Joined by name, since the points are filed by map name but the catalogue by path. An entry
      // without an icon does not end the search, so a later one of the same name can still supply
      // it.
      if (c.name == map.key() && c.icon && !c.icon->empty()) {
        images[map.key()] = *c.icon;
        break;
      }
    }
  }
  return images;
}

}  // namespace export_inventory
