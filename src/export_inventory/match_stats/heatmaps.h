#pragma once
// Map positions for the heatmaps of the match statistics: each map's calibration from the content
// catalogue, the conversion of game-world coordinates to points on the map's image, the kill and
// death points collected during the round pass, the roaming index and the map images.
//
// Diagnostic lines ("  [Heatmap-Diagnose] ...") go to standard output.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/output_line.h"
#include "export_inventory/catalogue/game_catalogues.h"

namespace export_inventory {

// One map's calibration: image x = x_multiplier * world y + x_scalar_to_add, image y =
// y_multiplier * world x + y_scalar_to_add (the game's axes are swapped against the image's).
struct map_calibration {
  std::string name;                 // German `displayName`
  std::optional<std::string> icon;  // `displayIcon`, the minimap; nullopt when absent or null
  double x_multiplier = 0;
  double y_multiplier = 0;
  double x_scalar_to_add = 0;
  double y_scalar_to_add = 0;
};

// Map asset path (`mapUrl`) -> calibration, in catalogue order (a later entry for the same path
// replaces the earlier one's values and keeps its place).
class calibration_catalog {
 public:
  void assign(std::string map_url, map_calibration calibration);
  // The entry of `map_url`; nullptr when there is none.
  const map_calibration* find(std::string_view map_url) const;
  const std::vector<std::pair<std::string, map_calibration>>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<std::string, map_calibration>> entries_;
  text_map<std::size_t> index_;
};

// From /v1/maps. Entries without a non-empty text `mapUrl` or without an `xMultiplier` are
// skipped. Throws std::runtime_error when `data` is not an array, or an entry with both lacks a
// text `displayName` or a number in `yMultiplier`, `xScalarToAdd`, `yScalarToAdd` or
// `xMultiplier`.
calibration_catalog map_calibration_catalog_from(const boost::json::value& answer);

// /v1/maps?language=LANG under the cache key "maps_" LANG (the map names' list and file). Never
// throws: any failure gives an empty lookup.
calibration_catalog get_map_calibration_catalog();

// The calibration diagnostics: "  [Heatmap-Diagnose] Kalibrierungswerte pro Karte:" and one line
// "    - {name}: xMult=.., yMult=.., xAdd=.., yAdd=.." per entry, numbers in shortest round-trip
// form (7.5e-05); each line ends with "\n". Empty for an empty lookup.
std::string calibration_diagnostics(const calibration_catalog& calibration);

// Writes calibration_diagnostics() to `out` as one call (the text without its last line break),
// so the block stays together on the console; nothing for an empty lookup.
void print_calibration_diagnostics(const calibration_catalog& calibration,
                                   const common::line_writer& out = common::print_line);

// Converts a game-world position to a point on the map's image, each coordinate from 0 to 1.
// Points up to 0.02 outside the image are clamped onto its edge; farther ones give nullopt.
// With a non-empty `debug_label`, the first three conversions of each label in this process
// print "  [Heatmap-Diagnose] {label}: Welt=(x, y) -> Karte=(x, y)" (world to one decimal, image
// to three), dropped points included. Thread-safe.
std::optional<std::pair<double, double>> world_to_map_coords(double world_x, double world_y,
                                                             const map_calibration& calib,
                                                             std::string_view debug_label = {});

// How many conversion lines have been printed for `label` in this process (at most 3). The count
// is never reset, so it spans every export of one run of the program. Thread-safe.
int64_t _heatmap_debug_count(std::string_view label);

// The weapon label of a kill point by the kill's finishingDamage: "Weapon" gives the German name
// from `weapons` for the lower-cased `damage_item` (or "Unbekannt"), "Ability" "Fähigkeit",
// "Melee" "Nahkampf", anything else "Unbekannt".
std::string weapon_label(std::string_view damage_type, std::string_view damage_item,
                         const weapon_catalog& weapons);

// The points of one map in `heatmap_points` ({"kills": [], "deaths": []}), created at its first
// point. Kill points are {x, y, side, weapon}, death points {x, y, side}, coordinates rounded to
// four decimals.
void add_kill_point(boost::json::object& heatmap_points, std::string_view map_name,
                    std::pair<double, double> point, std::string_view side,
                    std::string_view weapon);
void add_death_point(boost::json::object& heatmap_points, std::string_view map_name,
                     std::pair<double, double> point, std::string_view side);

// The roaming index of the kill points: per map and side ("attack", "defense", "unknown") with
// at least 3 points, the mean distance of the points from their centre, weighted by the number of
// points. nullopt (and a sample of 0) when fewer than 6 points count.
struct roam_result {
  std::optional<double> index;  // rounded to four decimals
  int64_t sample = 0;
};
roam_result roam_index(const boost::json::object& heatmap_points);

// Map name -> minimap address for every map of `heatmap_points` that has a calibration entry of
// that name with a non-empty icon (the first such entry).
boost::json::object heatmap_map_images(const boost::json::object& heatmap_points,
                                       const calibration_catalog& calibration);

}  // namespace export_inventory
