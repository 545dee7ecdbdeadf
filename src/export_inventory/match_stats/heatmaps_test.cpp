#include "export_inventory/match_stats/heatmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client/response_cache.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "common/text.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;

// Image coordinates equal to the world's, axes swapped: image x = world y, image y = world x.
const map_calibration IDENTITY{"Identität", std::nullopt, 1, 1, 0, 0};

// Image x comes from world y: 0.0001 * 2000 + 0.5 = 0.7. Image y comes from world x: -0.0001 *
// 1000 + 0.5 = 0.4. Unequal inputs and opposite signs make a mix-up of the axes visible.
TEST(WorldToMapCoords, SwapsAxesAndScales) {
  const map_calibration calib{"Ascent", std::nullopt, 0.0001, -0.0001, 0.5, 0.5};
  const auto point = world_to_map_coords(1000, 2000, calib);
  ASSERT_TRUE(point.has_value());
  EXPECT_DOUBLE_EQ(point->first, 0.7);
  EXPECT_DOUBLE_EQ(point->second, 0.4);
}

struct edge_case {
  // Also becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  double image;                    // the image coordinate the point lands on
  std::optional<double> expected;  // after clamping; nullopt: dropped
};

// Holds no state; it only carries the edge_case to the test.
class ImageEdge : public ::testing::TestWithParam<edge_case> {};

TEST_P(ImageEdge, ToleratesTwoHundredthsAndClamps) {
  const edge_case& c = GetParam();
  // The coordinate under test on either axis, the other one well inside.
  for (const auto& point :
       {world_to_map_coords(0.5, c.image, IDENTITY), world_to_map_coords(c.image, 0.5, IDENTITY)}) {
    ASSERT_EQ(point.has_value(), c.expected.has_value());
    if (!point) continue;
    // One coordinate is the fixed 0.5, so the other is the one under test. This works as long as
    // no case uses 0.5 itself. Exact comparison is fine because IDENTITY multiplies by 1 and adds
    // 0.
    EXPECT_EQ(point->first == 0.5 ? point->second : point->first, *c.expected);
  }
}

// The cases at 1.02 and -0.02 pin down that the limits themselves still count as inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageEdge,
    ::testing::Values(edge_case{"Inside", 0.25, 0.25}, edge_case{"AtOne", 1.0, 1.0},
                      edge_case{"JustOverOneIsClamped", 1.015, 1.0},
                      edge_case{"AtUpperTolerance", 1.02, 1.0},
                      edge_case{"BeyondToleranceIsDropped", 1.03, std::nullopt},
                      edge_case{"AtLowerToleranceBecomesZero", -0.02, 0.0},
                      edge_case{"BelowToleranceIsDropped", -0.021, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The label must not be used by another test in this program, because lines printed there would
// count towards the three expected here.
TEST(WorldToMapCoords, PrintsThreeLinesPerLabelForTheWholeProcess) {
  const std::string label = "Diagnosekarte Kill";
  ::testing::internal::CaptureStdout();
  world_to_map_coords(1000, 2000, IDENTITY, label);  // dropped, printed all the same
  // Shows the rounding of the output: 0.25 lies exactly between two one-decimal values and goes to
  // the even digit, 0.2, as with printf. The tiny negative value keeps its sign as "-0.0" and
  // "-0.000".
  world_to_map_coords(0.25, -0.0004, IDENTITY, label);
  world_to_map_coords(0.5, 0.5, IDENTITY, label);
  world_to_map_coords(0.5, 0.5, IDENTITY, label);
  world_to_map_coords(0.5, 0.5, IDENTITY, label);
  world_to_map_coords(0.5, 0.5, IDENTITY);  // without a label nothing is printed or counted
  std::string first_export = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(first_export,
            "  [Heatmap-Diagnose] Diagnosekarte Kill: Welt=(1000.0, 2000.0) -> "
            "Karte=(2000.000, 1000.000)\n"
            "  [Heatmap-Diagnose] Diagnosekarte Kill: Welt=(0.2, -0.0) -> Karte=(-0.000, 0.250)\n"
            "  [Heatmap-Diagnose] Diagnosekarte Kill: Welt=(0.5, 0.5) -> Karte=(0.500, 0.500)\n");
  EXPECT_EQ(_heatmap_debug_count(label), 3);

  // A later export in the same run prints nothing more for that label, but still for others.
  ::testing::internal::CaptureStdout();
  // The label has used up its three lines above, so these four conversions print nothing; the new
  // label below starts its own count.
  for (int i = 0; i < 4; ++i) world_to_map_coords(0.5, 0.5, IDENTITY, label);
  world_to_map_coords(0.5, 0.5, IDENTITY, "Diagnosekarte Tod");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "  [Heatmap-Diagnose] Diagnosekarte Tod: Welt=(0.5, 0.5) -> Karte=(0.500, 0.500)\n");
  EXPECT_EQ(_heatmap_debug_count(label), 3);
  EXPECT_EQ(_heatmap_debug_count("Diagnosekarte Tod"), 1);
}

TEST(WorldToMapCoords, CountsEachLabelOnceAcrossThreads) {
  const std::string label = "Parallelkarte Kill";
  ::testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) world_to_map_coords(0.5, 0.5, IDENTITY, label);
    });
  }
  for (auto& t : threads) t.join();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(_heatmap_debug_count(label), 3);
  std::string line =
      "  [Heatmap-Diagnose] Parallelkarte Kill: Welt=(0.5, 0.5) -> Karte=(0.500, 0.500)\n";
  EXPECT_EQ(out, line + line + line);

  // Several labels at once from every thread: each of their lines arrives whole.
  constexpr int LABELS = 6;
  ::testing::internal::CaptureStdout();
  threads.clear();
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        const std::string name = "Mehrfachkarte " + std::to_string((t + i) % LABELS) + " Tod";
        world_to_map_coords(1234.5, -0.25, IDENTITY, name);
      }
    });
  }
  for (auto& t : threads) t.join();
  std::vector<std::string> printed = common::split(::testing::internal::GetCapturedStdout(), '\n');
  std::sort(printed.begin(), printed.end());
  std::vector<std::string> expected{""};  // after the last line break
  for (int n = 0; n < LABELS; ++n) {
    for (int k = 0; k < 3; ++k) {
      expected.push_back("  [Heatmap-Diagnose] Mehrfachkarte " + std::to_string(n) +
                         " Tod: Welt=(1234.5, -0.2) -> Karte=(-0.250, 1234.500)");
    }
  }
  EXPECT_EQ(printed, expected);
}

TEST(MapCalibration, ReadsCalibratedMapsInOrderAndPrintsShortestNumbers) {
  auto calibration = map_calibration_catalog_from(parse_json(R"({"data": [
    {"displayName": "Ascent", "mapUrl": "/Game/Maps/Ascent/Ascent", "displayIcon": "a.png",
     "xMultiplier": 7.5e-05, "yMultiplier": -7.5e-05, "xScalarToAdd": 1.0, "yScalarToAdd": 0.0001},
    {"displayName": "The Range", "mapUrl": "/Game/Maps/Poveglia/Range"},
    {"displayName": "Ohne Pfad", "xMultiplier": 1, "yMultiplier": 1, "xScalarToAdd": 0,
     "yScalarToAdd": 0},
    {"displayName": "Bind", "mapUrl": "/Game/Maps/Duality/Duality", "displayIcon": null,
     "xMultiplier": 1e-05, "yMultiplier": 0.5, "xScalarToAdd": -0.25, "yScalarToAdd": 3},
    {"displayName": "Ascent neu", "mapUrl": "/Game/Maps/Ascent/Ascent", "displayIcon": "b.png",
     "xMultiplier": 2.0, "yMultiplier": 2.0, "xScalarToAdd": 2.0, "yScalarToAdd": 2.0}
  ]})"));
  ASSERT_EQ(calibration.entries().size(), 2u);
  EXPECT_EQ(calibration.entries()[0].first, "/Game/Maps/Ascent/Ascent");
  EXPECT_EQ(calibration.find("/Game/Maps/Ascent/Ascent")->icon, "b.png");
  EXPECT_EQ(calibration.find("/Game/Maps/Duality/Duality")->icon, std::nullopt);
  EXPECT_EQ(calibration.find("/Game/Maps/Poveglia/Range"), nullptr);

  auto first = map_calibration_catalog_from(parse_json(R"({"data": [
    {"displayName": "Ascent", "mapUrl": "/Game/Maps/Ascent/Ascent",
     "xMultiplier": 7.5e-05, "yMultiplier": -7.5e-05, "xScalarToAdd": 1.0, "yScalarToAdd": 0.0001},
    {"displayName": "Bind", "mapUrl": "/Game/Maps/Duality/Duality",
     "xMultiplier": 1e-05, "yMultiplier": 0.5, "xScalarToAdd": -0.25, "yScalarToAdd": 3}]})"));
  EXPECT_EQ(calibration_diagnostics(first),
            "  [Heatmap-Diagnose] Kalibrierungswerte pro Karte:\n"
            "    - Ascent: xMult=7.5e-05, yMult=-7.5e-05, xAdd=1.0, yAdd=0.0001\n"
            "    - Bind: xMult=1e-05, yMult=0.5, xAdd=-0.25, yAdd=3.0\n");
  EXPECT_EQ(calibration_diagnostics({}), "");

  // Printed as one write of the whole block, whose last line break the writer adds.
  std::vector<std::string> writes;
  const common::line_writer collect = [&](std::string_view text) { writes.emplace_back(text); };
  print_calibration_diagnostics(first, collect);
  print_calibration_diagnostics({}, collect);
  EXPECT_EQ(writes, std::vector<std::string>{
                        "  [Heatmap-Diagnose] Kalibrierungswerte pro Karte:\n"
                        "    - Ascent: xMult=7.5e-05, yMult=-7.5e-05, xAdd=1.0, yAdd=0.0001\n"
                        "    - Bind: xMult=1e-05, yMult=0.5, xAdd=-0.25, yAdd=3.0"});
  ::testing::internal::CaptureStdout();
  print_calibration_diagnostics(first);
  print_calibration_diagnostics({});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), calibration_diagnostics(first));
}

// The first entry lacks both the name and `yScalarToAdd`, the second just the name, and the third
// has its multiplier as text. They throw rather than being skipped because path and `xMultiplier`
// are present.
TEST(MapCalibration, AnIncompleteCalibratedEntrySpoilsTheWholeList) {
  for (const char* entry :
       {R"({"mapUrl": "/m", "xMultiplier": 1, "yMultiplier": 1, "xScalarToAdd": 0})",
        R"({"mapUrl": "/m", "xMultiplier": 1, "yMultiplier": 1, "xScalarToAdd": 0,
            "yScalarToAdd": 0})",
        R"({"mapUrl": "/m", "displayName": "M", "xMultiplier": "1", "yMultiplier": 1,
            "xScalarToAdd": 0, "yScalarToAdd": 0})"}) {
    EXPECT_THROW(
        map_calibration_catalog_from(parse_json(std::string(R"({"data": [)") + entry + "]}")),
        std::runtime_error)
        << entry;
  }
  EXPECT_THROW(map_calibration_catalog_from(parse_json(R"({"status": 200})")), std::runtime_error);
}

TEST(MapCalibration, ReadsTheSharedMapListFileAndGoesEmptyOnFailure) {
  test_support::isolated_home home;
  test_support::scoped_settings settings{[](common::settings& s) {
    s.catalogue_url = "http://127.0.0.1:1";
    s.retry_backoff = 0;
  }};
  EXPECT_TRUE(get_map_calibration_catalog().empty());
  common::write_file_atomic(client::cache_dir() / "maps_de-DE.json",
                            R"({"data": [{"displayName": "Haven", "mapUrl": "/h",
    "xMultiplier": 1, "yMultiplier": 1, "xScalarToAdd": 0, "yScalarToAdd": 0}]})");
  EXPECT_EQ(get_map_calibration_catalog().find("/h")->name, "Haven");
  common::write_file_atomic(client::cache_dir() / "maps_de-DE.json",
                            R"({"data": [{"mapUrl": "/h", "xMultiplier": 1}]})");
  EXPECT_TRUE(get_map_calibration_catalog().empty());
}

// Builds the value stored for one map, with the same side on every kill. The weapon is a filler
// that roam_index does not read.
json::object points_at(std::vector<std::pair<double, double>> corners, const char* side) {
  json::array kills;
  for (auto [x, y] : corners) {
    kills.push_back(json::object{{"x", x}, {"y", y}, {"side", side}, {"weapon", "Vandal"}});
  }
  json::object points;
  points["kills"] = std::move(kills);
  points["deaths"] = json::array();
  return points;
}

// The centre is (0.5, 0.5) and each corner lies sqrt(0.1² + 0.1²) = 0.1414 away from it, so the
// mean distance is the same number.
const std::vector<std::pair<double, double>> SQUARE = {
    {0.4, 0.4}, {0.6, 0.4}, {0.4, 0.6}, {0.6, 0.6}};

TEST(RoamIndex, WeighsGroupsOfThreeOrMoreAndNeedsSixPoints) {
  // One map, attack and defense each a square of side 0.2: spread 0.1414 over 8 points.
  json::object two_groups;
  json::object ascent = points_at(SQUARE, "attack");
  const json::object defense = points_at(SQUARE, "defense");
  for (const auto& p : defense.at("kills").as_array()) {
    ascent["kills"].as_array().push_back(p);
  }
  two_groups["Ascent"] = ascent;
  roam_result r = roam_index(two_groups);
  ASSERT_TRUE(r.index.has_value());
  EXPECT_EQ(*r.index, 0.1414);
  EXPECT_EQ(r.sample, 8);

  json::object one_group;
  one_group["Ascent"] = points_at(SQUARE, "attack");
  // Four points pass the limit of three per group but miss the total of six.
  r = roam_index(one_group);
  EXPECT_FALSE(r.index.has_value());
  EXPECT_EQ(r.sample, 0);

  // Groups of two are left out even when the others reach six points; the same side on another
  // map is a group of its own; deaths never count.
  json::object mixed;
  mixed["Ascent"] = points_at(SQUARE, "attack");
  // Had this pair counted, its spread of 0.7071 would raise the sample to 9 and the index to about
  // 0.22.
  mixed["Bind"] = points_at({{0.0, 0.0}, {1.0, 1.0}}, "attack");
  // Three kills on one spot have a spread of 0 but still weigh 3, which pulls the mean down. The
  // death added below lies far off and would move the centre if it were read.
  mixed["Lotus"] = points_at({{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}, "unknown");
  mixed["Lotus"].as_object()["deaths"] =
      json::array{json::object{{"x", 1.0}, {"y", 1.0}, {"side", "unknown"}}};
  r = roam_index(mixed);
  ASSERT_TRUE(r.index.has_value());
  EXPECT_EQ(r.sample, 7);
  // (0.141421... * 4 + 0 * 3) / 7
  EXPECT_EQ(*r.index, 0.0808);
}

// The inputs are chosen to round at the fourth decimal: 0.99996 goes up to 1.0 and 0.00004 down to
// 0.0. Haven's second kill comes after a point on Bind and must still join Haven's first.
TEST(HeatmapPoints, FileByMapAndGiveImagesOnlyForMapsWithIcons) {
  json::object points;
  add_kill_point(points, "Haven", {0.123456, 0.99996}, "attack", "Vandal");
  add_death_point(points, "Bind", {0.5, 0.00004}, "defense");
  add_kill_point(points, "Haven", {1.0, 0.0}, "unknown", "Fähigkeit");
  // Compared as text, so the order of maps and keys counts too: maps stand in the order of their
  // first point, and the array without points is written out empty.
  EXPECT_EQ(
      common::to_json(points, {-1, false}),
      R"({"Haven": {"kills": [{"x": 0.1235, "y": 1.0, "side": "attack", "weapon": "Vandal"}, )"
      R"({"x": 1.0, "y": 0.0, "side": "unknown", "weapon": "Fähigkeit"}], "deaths": []}, )"
      R"("Bind": {"kills": [], "deaths": [{"x": 0.5, "y": 0.0, "side": "defense"}]}})");

  // Bind's first entry has an empty icon and must be passed over for the second. Haven has points
  // but no icon, Lotus an icon but no points, so neither gets an image.
  calibration_catalog calibration;
  calibration.assign("/bind-old", {"Bind", "", 1, 1, 0, 0});
  calibration.assign("/bind", {"Bind", "bind.png", 1, 1, 0, 0});
  calibration.assign("/haven", {"Haven", std::nullopt, 1, 1, 0, 0});
  calibration.assign("/lotus", {"Lotus", "lotus.png", 1, 1, 0, 0});
  EXPECT_EQ(common::to_json_compact(heatmap_map_images(points, calibration)),
            R"({"Bind": "bind.png"})");
}

// The upper-case id must find the lower-case key. For an ability the item text plays no part, and
// an unlisted kind such as "Bomb" gets the same label as an unknown weapon.
TEST(WeaponLabel, NamesTheKindOfKill) {
  const weapon_catalog weapons = {{"63e6c2b6-4a8e-869c-3d4c-e38355226584", "Odin"}};
  EXPECT_EQ(weapon_label("Weapon", "63E6C2B6-4A8E-869C-3D4C-E38355226584", weapons), "Odin");
  EXPECT_EQ(weapon_label("Weapon", "unknown", weapons), "Unbekannt");
  EXPECT_EQ(weapon_label("Ability", "GrenadeAbility", weapons), "Fähigkeit");
  EXPECT_EQ(weapon_label("Melee", "", weapons), "Nahkampf");
  EXPECT_EQ(weapon_label("Bomb", "", weapons), "Unbekannt");
  EXPECT_EQ(weapon_label("", "", weapons), "Unbekannt");
}

}  // namespace
}  // namespace export_inventory
