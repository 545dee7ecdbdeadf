#include "zelvo_analytics/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Three players: a long id with a K/D/A wider than its column, a player without a tier, and a
// player without a team whose id starts with a non-ASCII letter.
constexpr const char* TABLE_MATCH = R"({
  "players": [
    {"subject": "abcdefghijkl", "teamId": "Red", "competitiveTier": 24,
     "stats": {"kills": 100, "deaths": 100, "assists": 100, "score": 500}},
    {"subject": "short", "teamId": "Blue"},
    {"subject": "\u00fcmlaut-spieler", "competitiveTier": 3, "stats": {"kills": 1}}
  ],
  "teams": [{"teamId": "Red", "roundsWon": 1}, {"teamId": "Blue", "roundsWon": 1}],
  "roundResults": [
    {"roundNum": 0, "winningTeam": "Red",
     "playerStats": [{"subject": "abcdefghijkl", "damage": [{"headshots": 1, "bodyshots": 2}]}]},
    {"roundNum": 1, "winningTeam": "Blue"}
  ],
  "kills": [
    {"round": 0, "roundTime": 4000, "killer": "short", "victim": "abcdefghijkl"},
    {"round": 0, "roundTime": 5000, "killer": "\u00fcmlaut-spieler", "victim": "short"},
    {"round": 1, "roundTime": 1234, "killer": "abcdefghijkl", "victim": "short"}
  ]
})";

// The figures follow from the document above: 500 points over two rounds give ACS 250, one
// headshot among three hits gives 33.3, and the death at 4000 ms shows as 4.0s. Ids are cut to
// eight characters, not bytes: "ü" takes two bytes in UTF-8 and seven more characters follow it.
constexpr const char* EXPECTED_TABLE =
    "puuid    team tier K/D/A     ACS  HS%   FD  FD%   FDs  FK  EntryWR noTrade% KAST  CL \n"
    "-------------------------------------------------------------------------------------\n"
    "abcdefgh Red  24   100/100/100 250  33.3  1   50.0  4.0s 1   0.0     100.0    50.0  0  \n"
    "short    Blue -    0/0/0     0    0.0   1   50.0  1.2s 1   0.0     100.0    50.0  0  \n"
    "\xc3\xbcmlaut-s -    3    1/0/0     0    0.0   0   0.0   -    0   0.0     0.0      100.0 0  "
    "\n";

class temp_folder {
 public:
  temp_folder() {
    // The random number separates test processes, the counter separates folders within one
    // process.
    path_ = fs::temp_directory_path() /
            ("zelvo_analytics_cli_" + std::to_string(std::random_device{}()) + "_" +
             std::to_string(++count_));
    fs::create_directories(path_);
  }
  ~temp_folder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path write(const std::string& name, const std::string& content) const {
    fs::path p = path_ / name;
    // The unnamed stream is closed at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int count_ = 0;
  fs::path path_;
};

struct cli_result {
  int status;
  std::string out;
  std::string err;
};

cli_result run(std::initializer_list<std::string> args) {
  std::vector<const char*> argv{"zelvo_analytics"};
  // The pointers borrow from the strings in args, which live until the caller's full expression
  // ends, hence past run_cli.
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int status = zelvo_analytics::run_cli(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

TEST(AnalyticsCli, PrintsThePlayerTableByteExactly) {
  temp_folder dir;
  const fs::path file = dir.write("match.json", TABLE_MATCH);
  const cli_result r = run({file.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, EXPECTED_TABLE);
  // The header is 85 characters long.
  EXPECT_EQ(r.out.find('\n'), 85u);
}

TEST(AnalyticsCli, ReadsTheSampleFileOfTheWorkingFolderByDefault) {
  temp_folder dir;
  dir.write(zelvo_analytics::DEFAULT_MATCH_FILE, TABLE_MATCH);
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const cli_result r = run({});
  // Restored before dir is destroyed, since some systems refuse to remove the current working
  // folder.
  fs::current_path(before);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, EXPECTED_TABLE);
}

TEST(AnalyticsCli, UnreadableOrUnusableFilesEndWithAGermanMessage) {
  temp_folder dir;
  struct row {
    const char* name;
    fs::path file;
    const char* message;
  };
  const row rows[] = {
      {"missing file", dir.path() / "nope.json", "konnte nicht gelesen werden"},
      {"a folder", dir.path(), "konnte nicht gelesen werden"},
      {"not JSON", dir.write("a.json", "{\"players\": ["), "enthält kein JSON-Objekt"},
      {"JSON but no object", dir.write("b.json", "[1, 2]"), "enthält kein JSON-Objekt"},
      {"player without subject", dir.write("c.json", R"({"players": [{"teamId": "Red"}]})"),
       "players[0]"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const cli_result res = run({r.file.string()});
    EXPECT_NE(res.status, 0);
    EXPECT_EQ(res.out, "");
    EXPECT_NE(res.err.find(r.message), std::string::npos) << res.err;
    // With position 0, rfind can match only at the very start, so this tests the prefix.
    EXPECT_EQ(res.err.rfind("Fehler: ", 0), 0u) << res.err;
  }
}

TEST(AnalyticsCli, DocumentWithoutPlayersPrintsOnlyTheHeader) {
  temp_folder dir;
  const cli_result r = run({dir.write("empty.json", "{}").string()});
  EXPECT_EQ(r.status, 0);
  // Both heading lines are 85 ASCII characters plus a newline, so 2 * 86 = 172 bytes cover them
  // and no player row.
  EXPECT_EQ(r.out, std::string(EXPECTED_TABLE).substr(0, 2 * 86));
}

}  // namespace

// Blue gives up after two rounds at 1:1 and hands Red twelve rounds. Each player's figures are
// over the two rounds played, ACS over the rounds the game counts for that player.
TEST(AnalyticsCli, SurrenderedRoundsAreLeftOutOfEveryPlayersRow) {
  std::string rounds = R"({"roundNum": 0, "winningTeam": "Blue"}, )"
                       R"({"roundNum": 1, "winningTeam": "Red", "roundResult": "Eliminated"})";
  for (int num = 2; num <= 13; ++num) {
    rounds += R"(, {"roundNum": )" + std::to_string(num) +
              R"(, "winningTeam": "Red", "roundResult": "Surrendered"})";
  }
  const std::string doc = R"({
    "players": [
      {"subject": "red-one", "teamId": "Red", "competitiveTier": 20,
       "stats": {"kills": 1, "score": 500, "roundsPlayed": 2}},
      {"subject": "blue-one", "teamId": "Blue", "competitiveTier": 0,
       "stats": {"deaths": 1, "score": 100}}],
    "teams": [{"teamId": "Red", "roundsWon": 13, "won": true}, {"teamId": "Blue", "roundsWon": 1}],
    "roundResults": [)" + rounds +
                          R"(],
    "kills": [{"round": 1, "roundTime": 4000, "killer": "red-one", "victim": "blue-one"}]})";
  temp_folder dir;
  const cli_result r = run({dir.write("surrender.json", doc).string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out.substr(2 * 86),
      "red-one  Red  20   1/0/0     250  0.0   0   0.0   -    1   100.0   0.0      100.0 0  \n"
      "blue-one Blue 0    0/1/0     50   0.0   1   50.0  4.0s 0   0.0     100.0    50.0  0  \n");
}
