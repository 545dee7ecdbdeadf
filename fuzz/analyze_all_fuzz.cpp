// libFuzzer target: arbitrary bytes, parsed as JSON, through the whole match analysis.
// analyze_all must agree with analyze_player for every player.
//
// A document that is not JSON is skipped; one that lacks a required field must be refused with
// match_document_error. Any other exception, a crash or a sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/json.h"
#include "common/json_writer.h"
#include "zelvo_analytics/analysis.h"
#include "zelvo_analytics/match_document.h"
#include "zelvo_analytics/player_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<boost::json::value> doc = common::try_parse_json(text);
  if (!doc) return 0;
  try {
    const zelvo_analytics::match_document match = zelvo_analytics::read_match_document(*doc);
    const boost::json::array records = zelvo_analytics::analyze_all(match);
    // The records must survive what the coach and the command line do with them.
    const std::string json_text = common::to_json_compact(records);
    if (!common::try_parse_json(json_text)) __builtin_trap();
    (void)zelvo_analytics::format_player_table(records);
    // analyze_all prepares the document once for every player; the coach analyses one player
    // alone. Both must give the same record.
    for (const boost::json::value& rec : records) {
      const auto one = zelvo_analytics::analyze_player(match, rec.at("puuid").as_string());
      if (!one || common::to_json_compact(*one) != common::to_json_compact(rec)) __builtin_trap();
    }
  } catch (const zelvo_analytics::match_document_error&) {
    // Refusing a document without a required field is the contract.
  }
  return 0;
}
