#pragma once
// The text table of the analytics command line: one line per analysis record.
//
// Fourteen columns, every value left-aligned and padded with blanks to its width (widths count
// characters, not bytes), one blank between columns:
//   puuid 8, team 4, tier 4, K/D/A 9, ACS 4, HS% 5, FD 3, FD% 5, FDs 4, FK 3, EntryWR 7,
//   noTrade% 8, KAST 5, CL 3
// then a line of hyphens as long as the header. A value longer than its column is printed
// whole. One-decimal figures always show their decimal (0.0); a null team, tier or first-death
// time is shown as "-".

#include <boost/json/array.hpp>
#include <string>

namespace zelvo_analytics {

// Header, rule and one line per record, each line ending in "\n". Absent figures of a record
// print as 0 (or "-" for the fields above); never throws on a malformed record.
std::string format_player_table(const boost::json::array& records);

}  // namespace zelvo_analytics
