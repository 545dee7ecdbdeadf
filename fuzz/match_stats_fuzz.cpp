// libFuzzer target: the match statistics of the snapshot (export_inventory::
// match_stats_accumulator), the reader of the match-details answers with its round pass and
// heatmaps.
//
// The input is parsed as JSON: an object is one match-details document; an array is the map
// list (/v1/maps, for the heatmap calibration) followed by documents. The player is the first
// listed player of the first document, so the fuzzer reaches the player's paths. Documents are
// added in order and the record is finished. add_match never throws on the document's shape,
// and the record must be JSON the pages can parse (no NaN or infinity from a calibration or a
// position). An exception, a record that does not parse, a crash or a sanitizer report is a
// finding.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/json_writer.h"
#include "export_inventory/match_stats/match_stats.h"

namespace {

namespace json = boost::json;
using namespace export_inventory;

constexpr std::string_view WEAPONS_ANSWER =
    R"({"data": [{"uuid": "weapon-vandal", "displayName": "Vandal"},
                 {"uuid": "weapon-classic", "displayName": "Classic"}]})";
constexpr std::string_view AGENTS_ANSWER =
    R"({"data": [{"uuid": "agent-jett", "displayName": "Jett",
                  "displayIcon": "https://media.example/agents/jett.png",
                  "role": {"displayName": "Duellant"}},
                 {"uuid": "agent-sage", "displayName": "Sage"}]})";
constexpr std::string_view MAPS_ANSWER =
    R"({"data": [{"displayName": "Ascent", "mapUrl": "/Game/Maps/Ascent/Ascent",
                  "displayIcon": "https://media.example/maps/ascent.png",
                  "xMultiplier": 7e-05, "yMultiplier": -7e-05,
                  "xScalarToAdd": 0.8, "yScalarToAdd": 0.5},
                 {"displayName": "Bind", "mapUrl": "/Game/Maps/Duality/Duality",
                  "xMultiplier": 5.9e-05, "yMultiplier": -5.9e-05,
                  "xScalarToAdd": 0.57, "yScalarToAdd": 0.81}]})";

const match_lookups& fixed_lookups() {
  static const match_lookups lookups{
      weapon_catalog_from(common::parse_json(WEAPONS_ANSWER)),
      agent_catalog_from(common::parse_json(AGENTS_ANSWER)),
      map_catalog_from(common::parse_json(MAPS_ANSWER)),
      map_calibration_catalog_from(common::parse_json(MAPS_ANSWER)),
  };
  return lookups;
}

std::string first_player(const json::value& doc) {
  if (const json::value* players = common::find_field(doc, "players");
      players != nullptr && players->is_array() && !players->get_array().empty()) {
    if (const json::value* subject = common::find_field(players->get_array()[0], "subject");
        subject != nullptr && subject->is_string()) {
      return std::string(subject->get_string());
    }
  }
  return "player-1";
}

void evaluate(const match_lookups& lookups, const json::value* documents, std::size_t count) {
  const std::string puuid = count > 0 ? first_player(documents[0]) : "player-1";
  match_stats_accumulator stats(puuid, lookups);
  for (std::size_t i = 0; i < count; ++i) stats.add_match(documents[i]);
  const json::object record = stats.finish();
  if (!common::try_parse_json(common::to_json_compact(record))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)fixed_lookups();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<json::value> input =
      common::try_parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input) return 0;
  if (!input->is_array() || input->get_array().empty()) {
    evaluate(fixed_lookups(), &*input, 1);
    return 0;
  }
  const json::array& list = input->get_array();
  match_lookups lookups = fixed_lookups();
  try {
    lookups.calibration = map_calibration_catalog_from(list[0]);
  } catch (const std::runtime_error&) {
    // A map list of another shape leaves the fixed calibration.
  }
  evaluate(lookups, list.data() + 1, list.size() - 1);
  return 0;
}
