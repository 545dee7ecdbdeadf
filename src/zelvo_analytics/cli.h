#pragma once
// The analytics command line: `zelvo_analytics [path]`.
//
// Reads the match-details document at `path` (default "match_detail_sample.json" in the working
// folder), analyses every player and writes the player table to `out`. When the file cannot be
// read, holds no JSON object or lacks a required field, writes one German line to `err` and
// returns 1; otherwise returns 0. Never throws.

#include <ostream>

namespace zelvo_analytics {

inline constexpr const char* DEFAULT_MATCH_FILE = "match_detail_sample.json";

int run_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace zelvo_analytics
